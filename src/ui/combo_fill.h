#pragma once
// Fillers for plain combo boxes: texts of a table's field, items that carry row ids, and the
// width of the drop-down list.

#include <QString>
#include <string>

#include "engine/dataset.h"

class QComboBox;

namespace pelmora::ui {

// The id text of the blank first item that FillComboWithIds adds (its caption is three blanks).
inline const QString kNoComboId = QStringLiteral("-999");

// Clears the box, loads the table with the filter text into a scratch dataset and adds the text
// of `fieldName` of every row in stored order. A table the data file does not hold, or one that
// cannot be read (LoadTable has then told the user), leaves the box empty.
void FillComboFromTable(QComboBox* box, const std::string& fileType, const QString& filter,
                        const std::string& fieldName);

// Appends to the box (it is not cleared) the item "   " carrying the id "-999", then loads the
// current user's rows ("UserNum=" + CurrentUserNum) of the table into `work`, puts the index
// "index1" on `sortFields` ("A;B", ascending, without letter case; empty: stored order) in force
// and appends one item per row in that order, captioned with `captionField`'s text and carrying
// `idField`'s text. Ids are item data (Qt::UserRole) as QString; read them with comboId().
// `work` keeps the rows, the index and the filter for the caller. A table the data file does
// not hold, or one that cannot be read, adds only the blank item (and leaves `work` as LoadTable
// left it). A field name the table lacks throws EngineError.
//
// The index compares texts by their GBK bytes with ASCII letters taken as upper case, so
// "abc" sorts before "ABD" and Chinese texts sort by their GBK codes.
void FillComboWithIds(QComboBox* box, const std::string& fileType, const std::string& idField,
                      const std::string& sortFields, engine::Dataset& work,
                      const std::string& captionField);

// The id texts are item data owned by the box, so nothing needs freeing; this clears them (the
// captions stay) so that the calls before refilling and on closing keep their place.
void FreeComboIds(QComboBox* box);

// The id text of the item at `index`; empty for an index out of range or an item without id.
QString comboId(const QComboBox* box, int index);

// The id of the chosen item when it is a positive number; 0 for the blank item, no choice or any
// other id.
int ChosenComboId(const QComboBox* box);
// Chooses the item carrying `id`; the first item (the blank one) when `id` is 0 or less or no
// item carries it.
void ChooseComboId(QComboBox* box, int id);

// Sets the least width of the drop-down list to (GBK byte length of the longest item) × (width
// of "0" in the box's font) + 25 pixels; the list is never narrower than the box itself.
void FitComboDropDown(QComboBox* box);

}  // namespace pelmora::ui

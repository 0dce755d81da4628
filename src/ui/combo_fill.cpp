#include "ui/combo_fill.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <algorithm>

#include "base/gbk.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ui {
namespace {

// True when the data file holds the table: LoadTable leaves the dataset untouched otherwise, so
// what it holds then is not the table's.
bool tableHeld(const std::string& fileType) {
    const storage::DataFile* file = storage::containerDataSet();
    return file && file->hasTable(fileType);
}

}  // namespace

void FillComboFromTable(QComboBox* box, const std::string& fileType, const QString& filter,
                        const std::string& fieldName) {
    box->clear();
    if (!tableHeld(fileType)) return;
    engine::Dataset scratch;
    if (!ui::LoadTable(scratch, fileType, filter) || !scratch.active()) return;
    engine::Field field = scratch.field(fieldName);
    for (scratch.first(); !scratch.eof(); scratch.next()) box->addItem(field.asString());
}

void FillComboWithIds(QComboBox* box, const std::string& fileType, const std::string& idField,
                      const std::string& sortFields, engine::Dataset& work,
                      const std::string& captionField) {
    box->addItem(QStringLiteral("   "), kNoComboId);
    if (!tableHeld(fileType)) return;
    // Removing the index also returns the dataset to stored order when it was the current one.
    work.deleteIndex("index1");
    const QString filter = storage::UserFilter(appState().CurrentUserNum);
    if (!ui::LoadTable(work, fileType, filter) || !work.active()) return;
    // A sort field the table lacks is a programming error, reported like an unknown field.
    Status indexed = work.addIndex("index1", sortFields, {}, sortFields);
    if (indexed) indexed = work.setIndexName("index1");
    if (!indexed) throw EngineError(indexed.message());
    engine::Field caption = work.field(captionField);
    engine::Field id = work.field(idField);
    for (work.first(); !work.eof(); work.next()) box->addItem(caption.asString(), id.asString());
}

void FreeComboIds(QComboBox* box) {
    for (int i = 0; i < box->count(); ++i) box->setItemData(i, QVariant());
}

QString comboId(const QComboBox* box, int index) {
    if (index < 0 || index >= box->count()) return {};
    return box->itemData(index).toString();
}

int ChosenComboId(const QComboBox* box) { return std::max(0, comboId(box, box->currentIndex()).toInt()); }

void ChooseComboId(QComboBox* box, int id) {
    for (int i = 0; i < box->count(); ++i) {
        if (id > 0 && comboId(box, i) == QString::number(id)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(0);
}

void FitComboDropDown(QComboBox* box) {
    int longest = 0;
    for (int i = 0; i < box->count(); ++i) {
        longest = std::max(longest, gbk::byteLength(box->itemText(i)));
    }
    const int zeroWidth = QFontMetrics(box->font()).horizontalAdvance(QLatin1Char('0'));
    box->view()->setMinimumWidth(longest * zeroWidth + 25);
}

}  // namespace pelmora::ui

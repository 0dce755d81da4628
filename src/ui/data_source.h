#pragma once
// The link between a dataset and the controls that show it. Data-aware controls and grids
// connect to a DataSource instead of to the dataset: it turns the dataset's change events into
// Qt signals and lets a control put the dataset into edit mode when the user starts typing.

#include <QObject>

#include "engine/dataset.h"

namespace pelmora::ui {

class DataSource : public QObject, public engine::DatasetObserver {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    // The dataset is not owned; it must outlive the source or be set to nullptr first (a
    // destroyed dataset detaches itself).
    void setDataSet(engine::Dataset* ds);
    engine::Dataset* dataSet() const { return dataSet_; }
    // When on (the default), a control being edited puts a browsing dataset into edit mode.
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on) { autoEdit_ = on; }
    // Puts the dataset into edit mode for a control's change; false when it cannot be edited
    // (no dataset, closed, or auto-edit off while browsing).
    bool beginEdit();

    void datasetEvent(engine::Dataset& ds, const engine::DatasetEvent& e) override;

Q_SIGNALS:
    // The dataset was set, opened, closed, refiltered or reordered.
    void dataSetChanged();
    // The current row moved, or its values changed (posted, cancelled, written by a control).
    void recordChanged();
    void stateChanged();
    // A field of the edit buffer was written; controls bound to other fields ignore it.
    void fieldChanged(int field);
    // Row-level changes of the view, for item models.
    void rowInserted(int viewPos);
    void rowRemoved(int viewPos);
    void rowChanged(int viewPos);

private:
    engine::Dataset* dataSet_ = nullptr;
    bool autoEdit_ = true;
};

}  // namespace pelmora::ui

/*
 * Bridges a dataset's observer callbacks to Qt signals. setDataSet moves the observer registration
 * from the old dataset to the new one and announces the change. datasetEvent maps each engine
 * event to the signals that bound controls listen to. beginEdit lets a control switch a browsing
 * dataset into edit mode, but only when auto-edit is on.
 */
#include "ui/data_source.h"

namespace pelmora::ui {

using engine::Dataset;
using engine::DatasetEvent;

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() {
    // Unregisters so that the dataset does not call back into a destroyed source.
    if (dataSet_) dataSet_->removeObserver(this);
}

void DataSource::setDataSet(Dataset* ds) {
    if (dataSet_ == ds) return;
    if (dataSet_) dataSet_->removeObserver(this);
    dataSet_ = ds;
    if (dataSet_) dataSet_->addObserver(this);
    Q_EMIT dataSetChanged();
    Q_EMIT recordChanged();
    Q_EMIT stateChanged();
}

bool DataSource::beginEdit() {
    if (!dataSet_ || !dataSet_->active()) return false;
    const auto st = dataSet_->state();
    if (st == Dataset::State::Edit || st == Dataset::State::Insert) return true;
    if (!autoEdit_) return false;
    dataSet_->edit();
    return true;
}

void DataSource::datasetEvent(Dataset& ds, const DatasetEvent& e) {
    switch (e.kind) {
        case DatasetEvent::Kind::Reset:
            Q_EMIT dataSetChanged();
            Q_EMIT recordChanged();
            break;
        case DatasetEvent::Kind::RowChanged:
            Q_EMIT rowChanged(e.viewPos);
            // recNo() is 1-based while viewPos is 0-based. A change to the current row therefore
            // also refreshes the controls that show the record.
            if (e.viewPos == ds.recNo() - 1) Q_EMIT recordChanged();
            break;
        case DatasetEvent::Kind::RowInserted: Q_EMIT rowInserted(e.viewPos); break;
        case DatasetEvent::Kind::RowRemoved: Q_EMIT rowRemoved(e.viewPos); break;
        case DatasetEvent::Kind::CurrentChanged: Q_EMIT recordChanged(); break;
        case DatasetEvent::Kind::StateChanged:
            Q_EMIT stateChanged();
            Q_EMIT recordChanged();
            break;
        case DatasetEvent::Kind::FieldChanged: Q_EMIT fieldChanged(e.field); break;
        case DatasetEvent::Kind::Destroyed:
            // The dataset is going away, so it is only forgotten here, without calling
            // removeObserver on it.
            dataSet_ = nullptr;
            Q_EMIT dataSetChanged();
            Q_EMIT recordChanged();
            break;
    }
}

}  // namespace pelmora::ui

#include "ui/data_source.h"

namespace pelmora::ui {

using engine::Dataset;
using engine::DatasetEvent;

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::~DataSource() {
    if (ds_) ds_->removeObserver(this);
}

void DataSource::setDataSet(Dataset* ds) {
    if (ds_ == ds) return;
    if (ds_) ds_->removeObserver(this);
    ds_ = ds;
    if (ds_) ds_->addObserver(this);
    Q_EMIT dataSetChanged();
    Q_EMIT recordChanged();
    Q_EMIT stateChanged();
}

bool DataSource::beginEdit() {
    if (!ds_ || !ds_->active()) return false;
    const auto st = ds_->state();
    if (st == Dataset::State::Edit || st == Dataset::State::Insert) return true;
    if (!autoEdit_) return false;
    ds_->edit();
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
            ds_ = nullptr;
            Q_EMIT dataSetChanged();
            Q_EMIT recordChanged();
            break;
    }
}

}  // namespace pelmora::ui

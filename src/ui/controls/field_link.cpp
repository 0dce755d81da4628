#include "ui/controls/field_link.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>

#include "base/gbk.h"

namespace pelmora::ui {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source) {
    if (source_ == source) return;
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &DataSource::dataSetChanged, this, [this] {
            resolve();
            if (!writing_) Q_EMIT dataChanged();
        });
        connect(source_, &DataSource::recordChanged, this, [this] {
            if (!writing_) Q_EMIT dataChanged();
        });
        connect(source_, &DataSource::fieldChanged, this, [this](int f) {
            if (!writing_ && f == index_) Q_EMIT dataChanged();
        });
        connect(source_, &QObject::destroyed, this, [this] {
            index_ = -1;
            Q_EMIT dataChanged();
        });
    }
    resolve();
    Q_EMIT dataChanged();
}

void FieldLink::setFieldName(const std::string& name) {
    if (name_ == name) return;
    name_ = name;
    resolve();
    Q_EMIT dataChanged();
}

void FieldLink::resolve() {
    engine::Dataset* ds = dataSet();
    index_ = ds && !name_.empty() ? ds->fieldIndex(name_) : -1;
}

std::optional<engine::Field> FieldLink::field() const {
    engine::Dataset* ds = dataSet();
    if (!ds || !ds->active() || index_ < 0) return std::nullopt;
    // The dataset may have been reloaded with other definitions since the last resolve.
    if (index_ >= ds->fieldCount() ||
        !engine::equalsIgnoreCase(ds->fieldAt(index_).name(), name_)) {
        const_cast<FieldLink*>(this)->resolve();
        if (index_ < 0) return std::nullopt;
    }
    return ds->fieldAt(index_);
}

int FieldLink::fieldSize() const {
    const auto f = field();
    if (!f || f->type() != engine::FieldType::String) return 0;
    return f->size();
}

FieldLink::WriteResult FieldLink::write(const std::function<void(engine::Field&)>& writer) {
    const auto f = field();
    if (!f || f->isCalculated() || writing_) return WriteResult::Refused;
    writing_ = true;
    WriteResult result = WriteResult::Refused;
    try {
        if (source_->beginEdit()) {
            // Putting an empty dataset into edit starts an insert; the handle stays valid.
            engine::Field target = *f;
            writer(target);
            result = WriteResult::Written;
        }
    } catch (const EngineError&) {
        result = WriteResult::Invalid;
    }
    writing_ = false;
    return result;
}

FieldLink::WriteResult FieldLink::writeOrClear(bool hasValue,
                                               const std::function<void(engine::Field&)>& writer) {
    return write([hasValue, &writer](engine::Field& f) {
        if (hasValue)
            writer(f);
        else
            f.clear();
    });
}

bool endsEditing(const QFocusEvent* event) {
    return event->reason() != Qt::PopupFocusReason &&
           event->reason() != Qt::ActiveWindowFocusReason;
}

bool isEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

GbkLengthValidator::GbkLengthValidator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State GbkLengthValidator::validate(QString& input, int& pos) const {
    cutToGbkBytes(input, pos, maxBytes_);
    return Acceptable;
}

QString cellText(const engine::Value& v) {
    if (v.isNull()) return {};
    if (v.isBytes()) return gbk::toUnicode(v.bytes());
    if (v.isInt()) return QString::number(v.intValue());
    if (v.isBool()) return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    return QString::number(v.floatValue(), 'g', 15);
}

void cutToGbkBytes(QString& text, int& pos, int maxBytes) {
    if (maxBytes <= 0) return;
    int total = gbk::byteLength(text);
    if (total <= maxBytes) return;
    auto charBefore = [&text](int at) {
        return at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate() ? 2 : 1;
    };
    pos = std::clamp(pos, 0, int(text.size()));
    while (total > maxBytes && pos > 0) {
        const int n = charBefore(pos);
        total -= gbk::byteLength(text.mid(pos - n, n));
        text.remove(pos - n, n);
        pos -= n;
    }
    while (total > maxBytes && !text.isEmpty()) {
        const int n = charBefore(int(text.size()));
        total -= gbk::byteLength(text.right(n));
        text.chop(n);
    }
    pos = std::min(pos, int(text.size()));
}

}  // namespace pelmora::ui

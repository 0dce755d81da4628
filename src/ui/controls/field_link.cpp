/*
 * Binds controls to a dataset field and applies the stored-text rule to user edits. FieldLink
 * turns its field name into an index whenever the source or name changes. It resolves again lazily
 * in field() when the dataset's definitions no longer match. It relays the source's signals as
 * dataChanged unless its own write() is running. StoredTextValidator runs MendStoredText on each
 * change of its line edit, which drops characters GBK cannot hold and cuts the text with
 * cutToGbkBytes, then passes what happened to a StoredTextTeller that gathers the notes and shows
 * them after the event has returned.
 */
#include "ui/controls/field_link.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

#include "base/gbk.h"
#include "platform/seams.h"
#include "ui/controls/input_notes.h"
#include "ui/controls/number_text.h"

namespace pelmora::ui {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source) {
    // Setting the same source again returns early, so no duplicate connections are made and no
    // refresh is emitted.
    if (source_ == source) return;
    // Removes every connection from the old source to this link before taking the new one.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        // A new or reopened dataset may lay its fields out differently, so the index is resolved
        // again before the control refreshes.
        connect(source_, &DataSource::dataSetChanged, this, [this] {
            resolve();
            // Signals raised while the link's own write() runs are swallowed, so the control is
            // not refreshed in the middle of the user's edit.
            if (!writing_) Q_EMIT dataChanged();
        });
        connect(source_, &DataSource::recordChanged, this, [this] {
            if (!writing_) Q_EMIT dataChanged();
        });
        connect(source_, &DataSource::fieldChanged, this, [this](int f) {
            // Only a change of the bound field's own index refreshes the control.
            if (!writing_ && f == index_) Q_EMIT dataChanged();
        });
        connect(source_, &QObject::destroyed, this, [this] {
            // The index is cleared and the control told to refresh, so it empties itself without
            // its source.
            index_ = -1;
            Q_EMIT dataChanged();
        });
    }
    resolve();
    // Emitted also when the new source is null, so a control that has lost its source clears
    // itself.
    Q_EMIT dataChanged();
}

void FieldLink::setFieldName(const std::string& name) {
    // An unchanged name neither resolves again nor refreshes.
    if (name_ == name) return;
    name_ = name;
    resolve();
    Q_EMIT dataChanged();
}

void FieldLink::resolve() {
    engine::Dataset* ds = dataSet();
    // -1 when there is no dataset or no name; otherwise whatever the dataset's fieldIndex gives
    // for the name.
    index_ = ds && !name_.empty() ? ds->fieldIndex(name_) : -1;
}

std::optional<engine::Field> FieldLink::field() const {
    engine::Dataset* ds = dataSet();
    if (!ds || !ds->active() || index_ < 0) return std::nullopt;
    // The dataset may have been reloaded with other definitions since the last resolve.
    if (index_ >= ds->fieldCount() ||
        !engine::equalsIgnoreCase(ds->fieldAt(index_).name(), name_)) {
        // field() is const but repairs the cached index, which resolve() writes. The name
        // comparison ignores case, so a field whose name differs only in case keeps its index.
        const_cast<FieldLink*>(this)->resolve();
        // Still no index after resolving: the reloaded dataset no longer has the field.
        if (index_ < 0) return std::nullopt;
    }
    return ds->fieldAt(index_);
}

int FieldLink::fieldSize() const {
    const auto f = field();
    // Only string fields carry a byte limit; every other type reports 0, which cutToGbkBytes takes
    // as no limit.
    if (!f || f->type() != engine::FieldType::String) return 0;
    return f->size();
}

FieldLink::WriteResult FieldLink::write(const std::function<void(engine::Field&)>& writer) {
    const auto f = field();
    // A write started from inside a running writer is refused too, because writing_ is still set.
    if (!f || f->isCalculated() || writing_) return WriteResult::Refused;
    // Set before beginEdit, so the relays stay silent for signals that the edit or the writer
    // raises.
    writing_ = true;
    WriteResult result = WriteResult::Refused;
    try {
        // When beginEdit returns false, the writer is never called and the result stays Refused.
        if (source_->beginEdit()) {
            // Putting an empty dataset into edit starts an insert; the handle stays valid.
            engine::Field target = *f;
            writer(target);
            result = WriteResult::Written;
        }
    } catch (const EngineError&) {
        // An EngineError thrown by beginEdit or by the writer turns into Invalid.
        result = WriteResult::Invalid;
    }
    // Cleared on both the written and the EngineError path, so the source's later signals refresh
    // the control again.
    writing_ = false;
    return result;
}

FieldLink::WriteResult FieldLink::writeOrClear(bool hasValue,
                                               const std::function<void(engine::Field&)>& writer) {
    // The writer is captured by reference, which is enough because write() calls the lambda before
    // it returns.
    return write([hasValue, &writer](engine::Field& f) {
        if (hasValue)
            writer(f);
        else
            f.clear();
    });
}

bool endsEditing(const QFocusEvent* event) {
    // Any other reason, such as Tab or a click on another control, ends the editing.
    return event->reason() != Qt::PopupFocusReason &&
           event->reason() != Qt::ActiveWindowFocusReason;
}

bool isEnterKey(const QKeyEvent* event) {
    // Key_Return is the main keyboard's key and Key_Enter the keypad's.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

namespace {

// The characters of a text, a surrogate pair counting as one.
QStringList charactersOf(const QString& text) {
    QStringList out;
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate is taken with its partner only when a low surrogate follows it.
        // Example: "a" followed by a pair gives two entries. A lone surrogate counts as one
        // character.
        const qsizetype units =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        out << text.mid(i, units);
        i += units;
    }
    return out;
}

}  // namespace

StoredTextTeller::StoredTextTeller(QWidget* control) : QObject(control), control_(control) {
    control->installEventFilter(this);
}

StoredTextTeller::~StoredTextTeller() {
    // A control destroyed before its notes were shown (a cell editor closed by Enter).
    if (scheduled_) TellAfterEdit(nullptr, takeNotice());
}

void StoredTextTeller::note(const QString& dropped, StoredTextCut cut, int maxBytes) {
    // Characters already waiting to be told are not added again, so a character dropped twice is
    // named once.
    const QStringList known = charactersOf(dropped_);
    for (const QString& ch : charactersOf(dropped))
        if (!known.contains(ch)) dropped_ += ch;
    // A paste always sets the cut; a typed cut only while limitTold_ is false, and then sets it.
    // Repeated typing at the limit is therefore told once until editing ends (see eventFilter).
    if (cut == StoredTextCut::Pasted || (cut == StoredTextCut::Typed && !limitTold_)) {
        cut_ = true;
        maxBytes_ = maxBytes;
        if (cut == StoredTextCut::Typed) limitTold_ = true;
    }
    // With a tell already pending nothing more is scheduled: the pending tell takes whatever was
    // added meanwhile.
    if (scheduled_ || (dropped_.isEmpty() && !cut_)) return;
    scheduled_ = true;
    // A zero timer runs tell() after the current event has returned, outside the validator's call.
    QTimer::singleShot(0, this, &StoredTextTeller::tell);
}

// Clears the notes and the scheduled flag together, so the destructor and tell() never report the
// same notes twice.
QString StoredTextTeller::takeNotice() {
    const QString notice = StoredTextNotice(dropped_, cut_, maxBytes_);
    dropped_.clear();
    cut_ = false;
    scheduled_ = false;
    return notice;
}

void StoredTextTeller::tell() {
    if (!scheduled_) return;
    const QString notice = takeNotice();
    // Held while the box is open, so the control does not see the focus leave and neither commits
    // nor closes.
    EditorKeptOpen kept(control_);
    // An empty notice has still cleared the state but shows no box.
    if (!notice.isEmpty()) platform::prompter().information(notice);
}

bool StoredTextTeller::eventFilter(QObject* watched, QEvent* event) {
    // Only a focus loss that ends editing re-arms the typed-limit note; a popup or a switch to
    // another window keeps it.
    if (watched == control_ && event->type() == QEvent::FocusOut &&
        endsEditing(static_cast<QFocusEvent*>(event)))
        limitTold_ = false;
    // Never consumes the event, so the control still sees every focus change.
    return false;
}

StoredTextValidator::StoredTextValidator(int maxBytes, QLineEdit* edit)
    : QValidator(edit),
      maxBytes_(maxBytes),
      before_(edit->text()),
      teller_(new StoredTextTeller(edit)) {
    // before_ follows each change, so validate() can measure how much the next change inserted.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

QValidator::State StoredTextValidator::validate(QString& input, int& pos) const {
    // Number texts are turned into their ASCII forms first, so the bytes are counted on those.
    if (numbers_) input = AsciiNumberText(input);
    // Growth in UTF-16 units. One typed character gives 1, pasting "abc" gives 3, and a deletion
    // gives 0 or less.
    const int inserted = int(input.size() - before_.size());
    QString dropped;
    const StoredTextCut cut = MendStoredText(input, pos, maxBytes_, inserted, dropped);
    teller_->note(dropped, cut, maxBytes_);
    // Always Acceptable: the input has already been mended in place.
    return Acceptable;
}


StoredTextCut MendStoredText(QString& text, int& pos, int maxBytes, int inserted,
                             QString& dropped,
                             const std::function<int(const QString&)>& countBytes) {
    // Whatever gbk::unstorable returns is split into characters, and every occurrence of them is
    // left out of the text.
    const QStringList bad = charactersOf(gbk::unstorable(text));
    if (!bad.isEmpty()) {
        const QStringList known = charactersOf(dropped);
        for (const QString& ch : bad)
            if (!known.contains(ch)) dropped += ch;
        QString kept;
        int at = 0, keptPos = pos;
        for (const QString& ch : charactersOf(text)) {
            if (bad.contains(ch)) {
                // Removed characters before the cursor move it left by their width: pos 5 with one
                // removed surrogate pair before it becomes 3.
                if (at < pos) keptPos -= int(ch.size());
                // Removed characters are taken off the inserted count, so only the storable
                // inserted characters decide between Typed and Pasted.
                inserted -= int(ch.size());
            } else {
                kept += ch;
            }
            at += int(ch.size());
        }
        text = kept;
        pos = std::clamp(keptPos, 0, int(text.size()));
    }
    // No cut gives None even when characters were dropped; the caller learns of those through
    // dropped.
    if (cutToGbkBytes(text, pos, maxBytes, countBytes) == 0) return StoredTextCut::None;
    // Pasting "abc" gives inserted 3 and so Pasted; a single key gives 1 and so Typed.
    return inserted > 1 ? StoredTextCut::Pasted : StoredTextCut::Typed;
}

QString StoredTextNotice(const QString& dropped, bool cut, int maxBytes) {
    QStringList parts;
    if (!dropped.isEmpty())
        parts << QStringLiteral("数据文件存不下这些字符，已将它们略去：%1").arg(dropped);
    // The limit is given in bytes and in characters of two bytes each: maxBytes 20 gives 10. With
    // no limit there is no cut line.
    if (cut && maxBytes > 0)
        parts << QStringLiteral("此处最多可存%1个字节（%2个汉字），超出的部分已截去。")
                     .arg(maxBytes)
                     .arg(maxBytes / 2);
    // Each part on its own line; empty when neither applies, and an empty notice shows no box.
    return parts.join(QLatin1Char('\n'));
}

QString cellText(const engine::Value& v) {
    if (v.isNull()) return {};
    // Byte values are decoded as GBK.
    if (v.isBytes()) return gbk::toUnicode(v.bytes());
    if (v.isInt()) return QString::number(v.intValue());
    if (v.isBool()) return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    // Any other value is read as a float and printed with up to 15 significant digits.
    return QString::number(v.floatValue(), 'g', 15);
}

int cutToGbkBytes(QString& text, int& pos, int maxBytes,
                  const std::function<int(const QString&)>& countBytes) {
    // 0 or less means no limit, and nothing is dropped.
    if (maxBytes <= 0) return 0;
    const auto bytesOf = [&countBytes](const QString& t) {
        // An empty countBytes falls back to the GBK byte length.
        return countBytes ? countBytes(t) : gbk::byteLength(t);
    };
    int total = bytesOf(text);
    if (total <= maxBytes) return 0;
    // The width in UTF-16 units of the character that ends at `at`: 2 for a surrogate pair,
    // otherwise 1.
    auto charBefore = [&text](int at) {
        return at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate() ? 2 : 1;
    };
    int droppedChars = 0;
    pos = std::clamp(pos, 0, int(text.size()));
    // The characters just before the cursor, the newest inserted ones, go first. Example: limit 4,
    // text "ab中中" (6 bytes), pos 4: the last 中 goes, leaving 4 bytes, with pos 3.
    while (total > maxBytes && pos > 0) {
        const int n = charBefore(pos);
        // Each removal subtracts only that character's bytes, so the whole text is not measured
        // again.
        total -= bytesOf(text.mid(pos - n, n));
        text.remove(pos - n, n);
        pos -= n;
        ++droppedChars;
    }
    // Reached only when nothing is left before the cursor and the text is still too long; the text
    // is then cut from its end.
    while (total > maxBytes && !text.isEmpty()) {
        const int n = charBefore(int(text.size()));
        total -= bytesOf(text.right(n));
        text.chop(n);
        ++droppedChars;
    }
    pos = std::min(pos, int(text.size()));
    return droppedChars;
}

}  // namespace pelmora::ui

/*
 * Both progress sinks accept begin, tip, advance and end calls and do nothing with them.
 * LabelGaugeSink only keeps the label and gauge pointers it was given, and ShowDirectExport
 * reports false.
 */
#include "exchange/progress_widgets.h"

#include <QLabel>
#include <QProgressBar>

namespace pelmora::exchange {

void ProgressWindowSink::begin(int, int, const QString&) {}
void ProgressWindowSink::setTip(const QString&) {}
void ProgressWindowSink::advance() {}
void ProgressWindowSink::end() {}
LabelGaugeSink::LabelGaugeSink(QLabel* label, QProgressBar* gauge) : label_(label), gauge_(gauge) {}
LabelGaugeSink::~LabelGaugeSink() = default;
void LabelGaugeSink::begin(int, int, const QString&) {}
void LabelGaugeSink::setTip(const QString&) {}
void LabelGaugeSink::advance() {}
void LabelGaugeSink::end() {}
void LabelGaugeSink::repaintSoon(bool) {}
bool ShowDirectExport(engine::Dataset&, const SheetLayout&, const ExportFileDialog&) { return false; }

}  // namespace pelmora::exchange

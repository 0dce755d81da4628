/*
 * Sets up one QApplication on the offscreen platform unless QT_QPA_PLATFORM is set, with Qt's test
 * paths. The font face is chosen before the application exists and the substitutes are installed
 * after it, then all tests run.
 */
#include "support/test_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "platform/sheets/xls_reader_process.h"
#include "platform/widgets/font_faces.h"
#include "platform/widgets/qt_seams.h"

namespace pelmora::test {

int RunTestsInApplication(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    platform::SongTiInOneWeight();
    QApplication app(argc, argv);
    platform::installChineseFontSubstitutes();
    sheets::setXlsReaderProgram(QStringLiteral(PELMORA_XLS_READER));
    return RUN_ALL_TESTS();
}

}  // namespace pelmora::test

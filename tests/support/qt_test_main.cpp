// Entry point of every test program: a QApplication exists for the whole run, so logic tests
// and window tests run alike. Without an explicit QT_QPA_PLATFORM the offscreen platform is
// used, so no test opens a window on the desktop. Settings and other standard paths point at
// Qt's test locations, never at the user's own. .xls files are read by the helper program of the
// build tree. The font faces are chosen as the program chooses them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "platform/sheets/xls_reader_process.h"
#include "platform/widgets/font_faces.h"
#include "platform/widgets/qt_seams.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    pelmora::platform::SongTiInOneWeight();
    QApplication app(argc, argv);
    pelmora::platform::installChineseFontSubstitutes();
    pelmora::sheets::setXlsReaderProgram(QStringLiteral(PELMORA_XLS_READER));
    return RUN_ALL_TESTS();
}

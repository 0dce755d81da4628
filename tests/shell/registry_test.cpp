#include "platform/registry.h"

#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

using platform::ReadRegSetting;
using platform::WriteRegSetting;

using RegistryTest = ShellTest;

TEST_F(RegistryTest, ValuesLiveUnderZelkFinanceAndMissingOnesGiveTheDefault) {
    EXPECT_EQ(ReadRegSetting("HotKey"), QString());
    EXPECT_EQ(ReadRegSetting("HotKey", "CTRL+ALT+F"), QStringLiteral("CTRL+ALT+F"));

    WriteRegSetting("DataFile", "/opt/pelmora/Data/财务.FDB");
    WriteRegSetting("HotKey", "");

    EXPECT_EQ(ReadRegSetting("DataFile"), QStringLiteral("/opt/pelmora/Data/财务.FDB"));
    EXPECT_EQ(ReadRegSetting("HotKey", "CTRL+ALT+F"), QString()) << "an empty value is a value";
    const QSettings key(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance");
    EXPECT_EQ(key.value("DataFile").toString(), QStringLiteral("/opt/pelmora/Data/财务.FDB"));
}

}  // namespace
}  // namespace pelmora::shell::test

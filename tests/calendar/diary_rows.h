#pragma once
// Diary rows written straight into the open data file's table Diary, for tests of the windows
// and rules that read them.

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <initializer_list>
#include <tuple>

#include "calendar/diary.h"
#include "engine/dataset.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::test {

// Appends the entries (user, date, text) in the order given and saves the table.
inline void storeDiary(std::initializer_list<std::tuple<int, QDate, const char*>> entries) {
    engine::Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, tools::kDiaryTable, {}));
    for (const auto& [user, date, text] : entries) {
        ds.append();
        ds.field("UserNum").setAsInteger(user);
        ds.field("DiaryDate").setAsDate(date);
        ds.field("Content").setAsString(QString::fromUtf8(text));
        ds.post();
    }
    ASSERT_TRUE(ui::SaveTable(ds, tools::kDiaryTable));
}

// "date text" of every stored row, in stored order, with the user first when `withUser` is set.
inline QStringList storedDiary(bool withUser = false) {
    engine::Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, tools::kDiaryTable, {}));
    QStringList rows;
    if (!ds.active()) return rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        QString row = ds.field("DiaryDate").asString() + u' ' + ds.field("Content").asString();
        if (withUser) row.prepend(ds.field("UserNum").asString() + u' ');
        rows << row;
    }
    return rows;
}

}  // namespace pelmora::test

/*
 * Helpers that build the controls the statistics windows share. These are year and month spin
 * boxes started from the clock seam, the period labels around them, the five custom-field grid
 * columns, and the two tab pages with the chart's 退出 wired to the window's accept.
 */
#include "stats/widgets/stat_controls.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/seams.h"
#include "stats/widgets/stat_chart_page.h"
#include "ui/controls/number_input.h"
#include "ui/grid/db_grid.h"
#include "ui/named_widgets.h"

namespace pelmora::stats {

// The clock's year is clamped into the box's range: 2125 gives 2100 and 1999 gives 2000.
int OpeningYear() { return std::clamp(platform::clock().today().year(), kFirstYear, kLastYear); }

QSpinBox* NewYearBox(QWidget* parent, const char* name) {
    auto* box = ui::Named(new ui::NumberSpinBox(parent), name);
    box->setRange(kFirstYear, kLastYear);
    box->setValue(OpeningYear());
    return box;
}

QSpinBox* NewMonthBox(QWidget* parent, const char* name) {
    auto* box = ui::Named(new ui::NumberSpinBox(parent), name);
    box->setRange(1, 12);
    box->setValue(platform::clock().today().month());
    return box;
}

void AddPeriodControls(QHBoxLayout* row, QWidget* panel, QSpinBox* year, QSpinBox* month) {
    row->addWidget(new QLabel(QStringLiteral("统计时期"), panel));
    row->addWidget(year);
    row->addWidget(new QLabel(QStringLiteral("年"), panel));
    // Without a month box only "统计时期 [year] 年" is added.
    if (!month) return;
    row->addWidget(month);
    row->addWidget(new QLabel(QStringLiteral("月"), panel));
}

void AddCustomFieldColumns(ui::TdxDBGrid* grid, const CustomColumns& columns) {
    // All five columns are always added, hidden ones included. Each column is allowed into the
    // chooser, grouping, sorting and the footer only when `columns` shows it.
    for (size_t i = 0; i < 5; ++i) {
        ui::GridColumn* c =
            grid->addColumn(QStringLiteral("CustomField%1").arg(i + 1), columns.captions[i], 90);
        const bool shown = columns.shown[i];
        c->setVisible(shown);
        c->setCustomizable(shown);
        c->setAllowGrouping(shown);
        c->setAllowSorting(shown);
        if (shown && columns.footerSum[i]) c->setFooterSum(QString());
    }
}

QTabWidget* AddStatPages(QDialog* window, QWidget* table, StatChartPage* chart) {
    auto* pages = ui::Named(new QTabWidget(window), "PageControl1");
    pages->addTab(table, QStringLiteral("统计表"));
    pages->addTab(chart, QStringLiteral("统计图"));
    // The chart page's 退出 closes the window through accept, the same as the table page's close
    // buttons.
    QObject::connect(chart, &StatChartPage::exitClicked, window, &QDialog::accept);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(pages);
    return pages;
}

}  // namespace pelmora::stats

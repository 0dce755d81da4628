#include "calendar/calendar_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "calendar/diary_detail_dialog.h"
#include "calendar/lunar_calendar.h"
#include "calendar/widgets/yf_calendar.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::tools {

namespace {

TFm_Calendar* openCalendar = nullptr;

// The grid's default cell size.
constexpr int kColumnWidth = 100;
constexpr int kRowHeight = 66;

}  // namespace

TFm_Calendar* Fm_Calendar() { return openCalendar; }

TFm_Calendar::TFm_Calendar(QWidget* parent)
    : QWidget(parent),
      book_(CDS_Diary, appState().CurrentUserNum),
      DS_Diary(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_Calendar"));
    setWindowTitle(QStringLiteral("万年历"));
    setFont(ui::FormFont());
    openCalendar = this;

    book_.open();
    DS_Diary->setDataSet(&CDS_Diary);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->addWidget(buildCalendarPage());
    Notebook1->addWidget(buildListPage());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Notebook1);

    Calendar1->setDateFieldName(QStringLiteral("DiaryDate"));
    Calendar1->setContentFieldName(QStringLiteral("Content"));
    Calendar1->setDataSet(&CDS_Diary);

    // Without a readable diary nothing can be written over the table.
    const bool writable = book_.isOpen();
    addDiaryButton->setEnabled(writable);
    for (QAction* a : {menuAddDiary, listAddAction, listDeleteAction, listEditAction})
        a->setEnabled(writable);
    showTitle();
}

TFm_Calendar::~TFm_Calendar() {
    if (openCalendar == this) openCalendar = nullptr;
    Calendar1->setDataSet(nullptr);
    dxDBGrid1->setDataSource(nullptr);
    DS_Diary->setDataSet(nullptr);
}

QWidget* TFm_Calendar::buildCalendarPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Calendar"));

    prevYearButton = ui::NamedButton(page, "Btn_PrevYear", QStringLiteral("上一年"));
    prevMonthButton = ui::NamedButton(page, "Btn_PrevMonth", QStringLiteral("上个月"));
    nextMonthButton = ui::NamedButton(page, "Btn_NextMonth", QStringLiteral("下个月"));
    nextYearButton = ui::NamedButton(page, "Btn_NextYear", QStringLiteral("下一年"));
    titleLabel = new QLabel(page);
    titleLabel->setObjectName(QStringLiteral("Lbl_Title"));
    QFont titleFont = ui::FormFont();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setMinimumWidth(300);

    Calendar1 = new TyfCalendar(page);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setStartOfWeek(0);
    Calendar1->setPreferredCellSize(QSize(kColumnWidth, kRowHeight));
    Calendar1->setMinimumSize(Calendar1->sizeHint() / 2);
    Calendar1->setContextMenuPolicy(Qt::CustomContextMenu);

    addDiaryButton = ui::NamedButton(page, "Btn_AddDiary", QStringLiteral("添加日记"));
    todayButton = ui::NamedButton(page, "Btn_Today", QStringLiteral("转到今天"));
    listViewButton = ui::NamedButton(page, "Btn_List", QStringLiteral("列表形式查看"));
    closeButton = ui::NamedButton(page, "Btn_Close", QStringLiteral("关闭(&C)"));

    calendarMenu = new QMenu(this);
    calendarMenu->setObjectName(QStringLiteral("PM_Calendar"));
    QAction* menuPrevYear = ui::NamedAction(calendarMenu, "N_PrevYear", QStringLiteral("上一年"));
    QAction* menuNextYear = ui::NamedAction(calendarMenu, "N_NextYear", QStringLiteral("下一年"));
    QAction* menuPrevMonth = ui::NamedAction(calendarMenu, "N_PrevMonth", QStringLiteral("上个月"));
    QAction* menuNextMonth = ui::NamedAction(calendarMenu, "N_NextMonth", QStringLiteral("下个月"));
    menuAddDiary = ui::NamedAction(calendarMenu, "N_AddDiary", QStringLiteral("添加日记"));
    calendarMenu->addActions({menuPrevYear, menuNextYear, menuPrevMonth, menuNextMonth});
    calendarMenu->addSeparator();
    calendarMenu->addAction(menuAddDiary);

    auto* top = new QHBoxLayout;
    top->addWidget(prevYearButton);
    top->addWidget(prevMonthButton);
    top->addStretch();
    top->addWidget(titleLabel);
    top->addStretch();
    top->addWidget(nextMonthButton);
    top->addWidget(nextYearButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(addDiaryButton);
    bottom->addWidget(todayButton);
    bottom->addWidget(listViewButton);
    bottom->addStretch();
    bottom->addWidget(closeButton);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addWidget(Calendar1, 1);
    layout->addLayout(bottom);

    TyfCalendar* grid = Calendar1;
    connect(prevYearButton, &QPushButton::clicked, grid, [grid] { grid->StepYear(-1); });
    connect(prevMonthButton, &QPushButton::clicked, grid, [grid] { grid->StepMonth(-1); });
    connect(nextMonthButton, &QPushButton::clicked, grid, [grid] { grid->StepMonth(1); });
    connect(nextYearButton, &QPushButton::clicked, grid, [grid] { grid->StepYear(1); });
    connect(menuPrevYear, &QAction::triggered, grid, [grid] { grid->StepYear(-1); });
    connect(menuNextYear, &QAction::triggered, grid, [grid] { grid->StepYear(1); });
    connect(menuPrevMonth, &QAction::triggered, grid, [grid] { grid->StepMonth(-1); });
    connect(menuNextMonth, &QAction::triggered, grid, [grid] { grid->StepMonth(1); });
    connect(todayButton, &QPushButton::clicked, grid,
            [grid] { grid->SetCalendarDate(platform::clock().today()); });
    connect(addDiaryButton, &QPushButton::clicked, this, &TFm_Calendar::onAddDiaryClicked);
    connect(menuAddDiary, &QAction::triggered, this, &TFm_Calendar::onAddDiaryClicked);
    connect(grid, &TyfCalendar::doubleClicked, this, &TFm_Calendar::onAddDiaryClicked);
    connect(grid, &TyfCalendar::changed, this, &TFm_Calendar::showTitle);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { calendarMenu->popup(Calendar1->mapToGlobal(pos)); });
    connect(listViewButton, &QPushButton::clicked, this, [this] { Notebook1->setCurrentIndex(1); });
    connect(closeButton, &QPushButton::clicked, this, &TFm_Calendar::closeWindow);
    return page;
}

QWidget* TFm_Calendar::buildListPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("List"));

    listToolBar = new QToolBar(page);
    listToolBar->setObjectName(QStringLiteral("ToolBar1"));
    listToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    listAddAction = ui::NamedAction(listToolBar, "TB_AddDiary", QStringLiteral("添加日记(&A)"));
    listDeleteAction = ui::NamedAction(listToolBar, "TB_DeleteDiary", QStringLiteral("删除日记(&D)"));
    listEditAction = ui::NamedAction(listToolBar, "TB_EditDiary", QStringLiteral("修改日记(&E)"));
    calendarViewAction = ui::NamedAction(listToolBar, "TB_CalendarView", QStringLiteral("日历形式查看(&T)"));
    listExitAction = ui::NamedAction(listToolBar, "TB_Exit", QStringLiteral("退出(&X)"));
    listToolBar->addActions({listAddAction, listDeleteAction, listEditAction});
    listToolBar->addSeparator();
    listToolBar->addActions({calendarViewAction, listExitAction});

    dxDBGrid1 = new ui::TdxDBGrid(page);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setDataSource(DS_Diary);
    dxDBGrid1->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 50);
    dxDBGrid1->addColumn(QStringLiteral("DiaryDate"), QStringLiteral("日期"), 90);
    dxDBGrid1->addColumn(QStringLiteral("Content"), QStringLiteral("日记内容"), 520);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(listToolBar);
    layout->addWidget(dxDBGrid1, 1);

    connect(listAddAction, &QAction::triggered, this, &TFm_Calendar::onListAddClicked);
    connect(listDeleteAction, &QAction::triggered, this, &TFm_Calendar::onListDeleteClicked);
    connect(listEditAction, &QAction::triggered, this, &TFm_Calendar::onListEditClicked);
    connect(calendarViewAction, &QAction::triggered, this,
            [this] { Notebook1->setCurrentIndex(0); });
    connect(listExitAction, &QAction::triggered, this, &TFm_Calendar::closeWindow);
    return page;
}

int TFm_Calendar::currentPage() const { return Notebook1->currentIndex(); }

QString TFm_Calendar::titleText() const { return titleLabel->text(); }

void TFm_Calendar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    Notebook1->setCurrentIndex(0);
    ui::ApplyGridColors(dxDBGrid1);
}

void TFm_Calendar::showTitle() { titleLabel->setText(CalendarTitle(Calendar1->calendarDate())); }

void TFm_Calendar::openEditor() { ShowDiaryDetail(book_, DS_Diary, this); }

void TFm_Calendar::onAddDiaryClicked() {
    if (book_.beginEntry(Calendar1->calendarDate())) openEditor();
}

void TFm_Calendar::onListAddClicked() {
    if (book_.beginEntry(platform::clock().today())) openEditor();
}

void TFm_Calendar::onListEditClicked() {
    if (book_.beginEditCurrent()) openEditor();
}

void TFm_Calendar::onListDeleteClicked() { book_.deleteCurrentAsked(); }

void TFm_Calendar::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::tools

/*
 * Builds the calendar module window: a stacked widget with the month grid page at index 0 and the
 * diary list page at index 1, both over the one dataset entries_. DiaryBook opens that dataset for
 * the current user, a DataSource feeds it to the list grid, and the TyfCalendar is bound to it by
 * its DiaryDate and Content fields. Buttons and menu items drive the grid's year and month steps,
 * and its changed signal refreshes the title. Every add or edit first puts a row in edit through
 * DiaryBook and only then opens the detail dialog.
 */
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

// The grid's default cell size.
constexpr int kColumnWidth = 100;
constexpr int kRowHeight = 66;

}  // namespace

TFm_Calendar* Fm_Calendar() { return TFm_Calendar::current(); }

// book_ takes a reference to entries_ and uses it in its constructor; this works because entries_
// is declared, and so constructed, before book_.
TFm_Calendar::TFm_Calendar(QWidget* parent)
    : QWidget(parent),
      book_(entries_, appState().CurrentUserNum),
      entriesSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_Calendar"));
    setWindowTitle(QStringLiteral("万年历"));
    setFont(ui::FormFont());

    // Opened before anything binds to the dataset. When it fails the dataset stays closed and the
    // window still builds, with writing disabled below.
    book_.open();
    entriesSource_->setDataSet(&entries_);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Notebook1"));
    pages_->addWidget(buildCalendarPage());
    pages_->addWidget(buildListPage());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);

    // calendar_ only exists once buildCalendarPage has run, so it is bound to the dataset here.
    calendar_->setDateFieldName(QStringLiteral("DiaryDate"));
    calendar_->setContentFieldName(QStringLiteral("Content"));
    calendar_->setDataSet(&entries_);

    // Without a readable diary nothing can be written over the table.
    const bool writable = book_.isOpen();
    addDiaryButton_->setEnabled(writable);
    // These actions come from both page builders, so this has to follow the two addWidget calls.
    for (QAction* a : {menuAddDiary_, listAddAction_, listDeleteAction_, listEditAction_})
        a->setEnabled(writable);
    // Fills the title for the starting date; later dates reach showTitle through the grid's
    // changed signal.
    showTitle();
}

// Child widgets are deleted by the QWidget destructor, which runs after entries_ has been
// destroyed. The grid, the list and the source are therefore detached from it first.
TFm_Calendar::~TFm_Calendar() {
    calendar_->setDataSet(nullptr);
    entriesGrid_->setDataSource(nullptr);
    entriesSource_->setDataSet(nullptr);
}

QWidget* TFm_Calendar::buildCalendarPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Calendar"));

    prevYearButton_ = ui::NamedButton(page, "Btn_PrevYear", QStringLiteral("上一年"));
    prevMonthButton_ = ui::NamedButton(page, "Btn_PrevMonth", QStringLiteral("上个月"));
    nextMonthButton_ = ui::NamedButton(page, "Btn_NextMonth", QStringLiteral("下个月"));
    nextYearButton_ = ui::NamedButton(page, "Btn_NextYear", QStringLiteral("下一年"));
    titleLabel_ = new QLabel(page);
    titleLabel_->setObjectName(QStringLiteral("Lbl_Title"));
    QFont titleFont = ui::FormFont();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    titleLabel_->setFont(titleFont);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setMinimumWidth(300);

    calendar_ = new TyfCalendar(page);
    calendar_->setObjectName(QStringLiteral("Calendar1"));
    calendar_->setStartOfWeek(0);
    // The grid's minimum below is half its size hint in each direction, so the window can shrink
    // the cells.
    calendar_->setPreferredCellSize(QSize(kColumnWidth, kRowHeight));
    calendar_->setMinimumSize(calendar_->sizeHint() / 2);
    // Right clicks then emit customContextMenuRequested, which is connected below to pop up
    // calendarMenu_.
    calendar_->setContextMenuPolicy(Qt::CustomContextMenu);

    addDiaryButton_ = ui::NamedButton(page, "Btn_AddDiary", QStringLiteral("添加日记"));
    todayButton_ = ui::NamedButton(page, "Btn_Today", QStringLiteral("转到今天"));
    listViewButton_ = ui::NamedButton(page, "Btn_List", QStringLiteral("列表形式查看"));
    closeButton_ = ui::NamedButton(page, "Btn_Close", QStringLiteral("关闭(&C)"));

    calendarMenu_ = new QMenu(this);
    calendarMenu_->setObjectName(QStringLiteral("PM_Calendar"));
    QAction* menuPrevYear = ui::NamedAction(calendarMenu_, "N_PrevYear", QStringLiteral("上一年"));
    QAction* menuNextYear = ui::NamedAction(calendarMenu_, "N_NextYear", QStringLiteral("下一年"));
    QAction* menuPrevMonth =
        ui::NamedAction(calendarMenu_, "N_PrevMonth", QStringLiteral("上个月"));
    QAction* menuNextMonth =
        ui::NamedAction(calendarMenu_, "N_NextMonth", QStringLiteral("下个月"));
    menuAddDiary_ = ui::NamedAction(calendarMenu_, "N_AddDiary", QStringLiteral("添加日记"));
    calendarMenu_->addActions({menuPrevYear, menuNextYear, menuPrevMonth, menuNextMonth});
    calendarMenu_->addSeparator();
    calendarMenu_->addAction(menuAddDiary_);

    auto* top = new QHBoxLayout;
    top->addWidget(prevYearButton_);
    top->addWidget(prevMonthButton_);
    top->addStretch();
    top->addWidget(titleLabel_);
    top->addStretch();
    top->addWidget(nextMonthButton_);
    top->addWidget(nextYearButton_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(addDiaryButton_);
    bottom->addWidget(todayButton_);
    bottom->addWidget(listViewButton_);
    bottom->addStretch();
    bottom->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addWidget(calendar_, 1);
    layout->addLayout(bottom);

    // Each lambda captures the grid pointer and uses the grid as connection context, so the
    // connections end with the grid.
    TyfCalendar* grid = calendar_;
    connect(prevYearButton_, &QPushButton::clicked, grid, [grid] { grid->StepYear(-1); });
    connect(prevMonthButton_, &QPushButton::clicked, grid, [grid] { grid->StepMonth(-1); });
    connect(nextMonthButton_, &QPushButton::clicked, grid, [grid] { grid->StepMonth(1); });
    connect(nextYearButton_, &QPushButton::clicked, grid, [grid] { grid->StepYear(1); });
    connect(menuPrevYear, &QAction::triggered, grid, [grid] { grid->StepYear(-1); });
    connect(menuNextYear, &QAction::triggered, grid, [grid] { grid->StepYear(1); });
    connect(menuPrevMonth, &QAction::triggered, grid, [grid] { grid->StepMonth(-1); });
    connect(menuNextMonth, &QAction::triggered, grid, [grid] { grid->StepMonth(1); });
    connect(todayButton_, &QPushButton::clicked, grid,
            [grid] { grid->SetCalendarDate(platform::clock().today()); });
    connect(addDiaryButton_, &QPushButton::clicked, this, &TFm_Calendar::onAddDiaryClicked);
    connect(menuAddDiary_, &QAction::triggered, this, &TFm_Calendar::onAddDiaryClicked);
    // A double click opens the same editor as the add button, for the grid's date.
    connect(grid, &TyfCalendar::doubleClicked, this, &TFm_Calendar::onAddDiaryClicked);
    connect(grid, &TyfCalendar::changed, this, &TFm_Calendar::showTitle);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { calendarMenu_->popup(calendar_->mapToGlobal(pos)); });
    // Index 1 is the list page, from the order of the two addWidget calls in the constructor.
    connect(listViewButton_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(1); });
    connect(closeButton_, &QPushButton::clicked, this, &TFm_Calendar::closeWindow);
    return page;
}

QWidget* TFm_Calendar::buildListPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("List"));

    listToolBar_ = new QToolBar(page);
    listToolBar_->setObjectName(QStringLiteral("ToolBar1"));
    listToolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    listAddAction_ = ui::NamedAction(listToolBar_, "TB_AddDiary", QStringLiteral("添加日记(&A)"));
    listDeleteAction_ =
        ui::NamedAction(listToolBar_, "TB_DeleteDiary", QStringLiteral("删除日记(&D)"));
    listEditAction_ = ui::NamedAction(listToolBar_, "TB_EditDiary", QStringLiteral("修改日记(&E)"));
    calendarViewAction_ =
        ui::NamedAction(listToolBar_, "TB_CalendarView", QStringLiteral("日历形式查看(&T)"));
    listExitAction_ = ui::NamedAction(listToolBar_, "TB_Exit", QStringLiteral("退出(&X)"));
    listToolBar_->addActions({listAddAction_, listDeleteAction_, listEditAction_});
    listToolBar_->addSeparator();
    listToolBar_->addActions({calendarViewAction_, listExitAction_});

    entriesGrid_ = new ui::TdxDBGrid(page);
    entriesGrid_->setObjectName(QStringLiteral("dxDBGrid1"));
    // RecID is the calculated field added by DiaryBook's constructor; DiaryDate and Content are
    // the fields the calendar is bound to.
    entriesGrid_->setDataSource(entriesSource_);
    entriesGrid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 50);
    entriesGrid_->addColumn(QStringLiteral("DiaryDate"), QStringLiteral("日期"), 90);
    entriesGrid_->addColumn(QStringLiteral("Content"), QStringLiteral("日记内容"), 520);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(listToolBar_);
    layout->addWidget(entriesGrid_, 1);

    connect(listAddAction_, &QAction::triggered, this, &TFm_Calendar::onListAddClicked);
    connect(listDeleteAction_, &QAction::triggered, this, &TFm_Calendar::onListDeleteClicked);
    connect(listEditAction_, &QAction::triggered, this, &TFm_Calendar::onListEditClicked);
    connect(calendarViewAction_, &QAction::triggered, this, [this] { pages_->setCurrentIndex(0); });
    connect(listExitAction_, &QAction::triggered, this, &TFm_Calendar::closeWindow);
    return page;
}

int TFm_Calendar::currentPage() const { return pages_->currentIndex(); }

QString TFm_Calendar::titleText() const { return titleLabel_->text(); }

void TFm_Calendar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Only a show made by the program returns to the calendar page and reapplies the
    // grid colours.
    if (event->spontaneous()) return;
    pages_->setCurrentIndex(0);
    ui::ApplyGridColors(entriesGrid_);
}

void TFm_Calendar::showTitle() { titleLabel_->setText(CalendarTitle(calendar_->calendarDate())); }

// Each caller gets here only after a DiaryBook begin call returned true, so the dataset is in edit
// or insert state when the dialog opens.
void TFm_Calendar::openEditor() { ShowDiaryDetail(book_, entriesSource_, this); }

void TFm_Calendar::onAddDiaryClicked() {
    // beginEntry edits the existing entry for the grid's date or appends one. It fails only when
    // the diary is closed, and then no editor opens.
    if (book_.beginEntry(calendar_->calendarDate())) openEditor();
}

void TFm_Calendar::onListAddClicked() {
    // The list page adds an entry for today, not for the date shown on the grid.
    if (book_.beginEntry(platform::clock().today())) openEditor();
}

void TFm_Calendar::onListEditClicked() {
    // On an empty list beginEditCurrent refuses, so no editor opens.
    if (book_.beginEditCurrent()) openEditor();
}

// The confirmation, the deletion and the save all happen inside DiaryBook; the result is not used
// here.
void TFm_Calendar::onListDeleteClicked() { book_.deleteCurrentAsked(); }

void TFm_Calendar::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::tools

#pragma once
// The perpetual calendar TFm_Calendar "万年历": a module window (one at a time, an MDI child of
// the main window) with the month grid and the lunar date of the current day in its title
// line on page 0, and the logged-in user's diary as a list on page 1. Diary entries are
// written in TFm_DiaryDetail, one per date.

#include <QWidget>

#include "calendar/diary.h"
#include "engine/dataset.h"
#include "ui/single_window.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::tools {

class TyfCalendar;

class TFm_Calendar final : public QWidget, public ui::SingleWindow<TFm_Calendar> {
    Q_OBJECT
public:
    // Loads the logged-in user's diary (an unreadable table gives an empty diary in which
    // nothing can be added) and shows the current month of today.
    explicit TFm_Calendar(QWidget* parent = nullptr);
    ~TFm_Calendar() override;

    DiaryBook& diary() { return book_; }
    TyfCalendar* calendar() const { return calendar_; }
    // 0 the calendar page, 1 the list page.
    int currentPage() const;
    QString titleText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCalendarPage();
    QWidget* buildListPage();
    // The long date and the lunar year, month and day of the grid's date.
    void showTitle();
    // "添加日记" on the calendar page (button, menu, double click): the entry of the grid's
    // date, or a new one, in the editor.
    void onAddDiaryClicked();
    // "添加日记(&A)" on the list page: the same for today.
    void onListAddClicked();
    // "修改日记(&E)": the current entry in the editor; nothing when the list is empty.
    void onListEditClicked();
    // "删除日记(&D)": the current entry after "您确信要删除当前记录吗？".
    void onListDeleteClicked();
    void openEditor();
    void closeWindow();

    engine::Dataset entries_;
    DiaryBook book_;
    ui::DataSource* entriesSource_;
    QStackedWidget* pages_;
    TyfCalendar* calendar_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QPushButton* prevYearButton_ = nullptr;
    QPushButton* prevMonthButton_ = nullptr;
    QPushButton* nextMonthButton_ = nullptr;
    QPushButton* nextYearButton_ = nullptr;
    QPushButton* addDiaryButton_ = nullptr;
    QPushButton* todayButton_ = nullptr;
    QPushButton* listViewButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QMenu* calendarMenu_ = nullptr;
    QAction* menuAddDiary_ = nullptr;
    QToolBar* listToolBar_ = nullptr;
    QAction* listAddAction_ = nullptr;
    QAction* listDeleteAction_ = nullptr;
    QAction* listEditAction_ = nullptr;
    QAction* calendarViewAction_ = nullptr;
    QAction* listExitAction_ = nullptr;
    ui::TdxDBGrid* entriesGrid_ = nullptr;
};

// The open calendar window, or null.
TFm_Calendar* Fm_Calendar();

}  // namespace pelmora::tools

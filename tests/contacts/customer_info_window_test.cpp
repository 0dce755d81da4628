/*
 * Drives the address-book window through its real widgets and checks both what it shows and what
 * ends up in the data file. Each test starts from three groups, with school under friends, and
 * three contacts, all owned by user 1. Settings and program folders point at temporary
 * directories. A modal dialog is answered by a whenModal callback that must be registered before
 * the click that opens it. Prompts, file choices and launched links go to the scripted seams,
 * whose recorded texts the tests compare. The last test opens the window from the main program in
 * each of its three ways.
 */
#include "contacts/customer_info_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "contacts/contact_exchange_dialogs.h"
#include "contacts/customer_field_name_dialog.h"
#include "contacts/customer_info_edit_dialog.h"
#include "contacts/widgets/contact_drag.h"
#include "contacts_fixture.h"
#include "reports/print_preview_window.h"
#include "storage/app_state.h"
#include "support/input_answers.h"
#include "support/program_windows.h"
#include "support/typing.h"
#include "ui/controls/db_tree.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_column.h"
#include "ui/table_reports.h"

namespace pelmora::contacts {
namespace {

using engine::Dataset;
using pelmora::test::child;
using pelmora::test::typeInto;
using pelmora::test::whenModal;
using platform::Answer;

using pelmora::test::answerInput;

class CustomerInfoWindowTest : public test::ContactsTest {
protected:
    // Later tests depend on these exact rows: the quick search finds Remark, the L tab finds the
    // hand-set PYHeader, and 王明's home page and mail feed the link test.
    void SetUp() override {
        ContactsTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        // Sends QSettings writes under the temporary settingsDir, so the window's saved state
        // never touches the machine's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        setAppFolders(dir.path() + QStringLiteral("/"));
        // Matches the user that addGroup and addContact default to, so the window sees the
        // fixture's rows; the import test switches to user 7 to get a user with no groups.
        appState().CurrentUserNum = 1;
        family = addGroup(QStringLiteral("家人"));
        friends = addGroup(QStringLiteral("朋友"));
        // Giving friends a sub-group and a contact means friends can never be deleted below, and
        // it gives the drag test a branch to drop a group onto.
        school = addGroup(QStringLiteral("同学"), friends);
        addContact(QStringLiteral("王明"), family, 1, [](Dataset& ds) {
            ds.field("PersonSex").setAsInteger(0);
            ds.field("CorpHomePage").setAsString(QStringLiteral("www.wang.cn"));
            ds.field("EMail").setAsString(QStringLiteral("wang@wang.cn"));
        });
        // PYHeader is set by hand here because rows stored straight through the fixture get no key
        // of their own; 张强 keeps an empty PYHeader in the drop test.
        addContact(QStringLiteral("李丽"), friends, 1,
                   [](Dataset& ds) { ds.field("PYHeader").setAsString(QStringLiteral("L")); });
        addContact(QStringLiteral("张强"), school, 1,
                   [](Dataset& ds) { ds.field("Remark").setAsString(QStringLiteral("邻居")); });
    }
    void TearDown() override {
        // The window is destroyed first, while the test's app state is still in place, because
        // destroying it writes the column layout under appState().SysCfgPath.
        window.reset();
        appState() = AppState{};
        ContactsTest::TearDown();
    }

    TFm_CustomerInfo* open() {
        // Assigning a new window destroys any previous one first, so a test can call open() twice.
        window = std::make_unique<TFm_CustomerInfo>();
        window->show();
        // Waiting for exposure makes tab rectangles and tree visual rects real geometry, which the
        // mouse clicks and drops rely on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window.get();
    }
    ui::DBTreeView* tree() { return window->groupTree(); }
    QStringList listed() { return shown(window->book().contacts()); }
    void click(const char* name) { child(window.get(), name)->click(); }
    // The action is found by object name, so each name passed must match an action in the window.
    void trigger(const char* name) {
        window->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    }
    // Drags `data` onto the group's node, as the mouse does.
    bool dropOnGroup(QMimeData* data, int group) {
        const QModelIndex node = tree()->treeModel()->indexOfKey(QString::number(group));
        // Scrolling first keeps the node's visual rect inside the viewport; otherwise its centre
        // could fall outside the tree and hit no node.
        tree()->scrollTo(node);
        const QPoint at = tree()->visualRect(node).center();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &move);
        // A refused drop shows up as an unaccepted move event; in that case no drop is sent, and
        // the caller gets false.
        if (!move.isAccepted()) return false;
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &drop);
        QCoreApplication::processEvents();  // the tree passes a group's post on from here
        return true;
    }
    // Returns "name:parent" for every group row of every user, in stored order; the fixture's
    // three groups come first.
    static QStringList storedGroups() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kCustomerGroupTable, QString()));
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next())
            rows << ds.field("GroupName").asString() + u':' + ds.field("ParentGroupID").asString();
        return rows;
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<TFm_CustomerInfo> window;
    int family = 0, friends = 0, school = 0;
};

TEST_F(CustomerInfoWindowTest, TheWindowShowsTheFirstGroupWithEveryPart) {
    open();
    EXPECT_EQ(window->windowTitle(), "通讯录管理");
    EXPECT_EQ(child<QLabel>(window.get(), "Label1")->text(), " 通讯录分组");
    EXPECT_EQ(listed(), QStringList{"王明"});
    EXPECT_EQ(tree()->currentKey(), QString::number(family));

    QStringList tools;
    auto* bar = child<QToolBar>(window.get(), "ToolBar1");
    // Only actions shown as tool buttons are recorded, so separators drop out. Each entry is text,
    // then "/tooltip" if there is one, then "(hidden)" if the action is invisible; for example, 查询
    // is listed but hidden.
    for (QAction* a : bar->actions()) {
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        if (!b) continue;
        tools << b->text() + (b->toolTip().isEmpty() ? QString() : u'/' + b->toolTip()) +
                     (a->isVisible() ? QString() : QStringLiteral("(hidden)"));
    }
    EXPECT_EQ(tools,
              (QStringList{"添加组/添加同级", "添加组/添加下级", "删除组", "添加(&A)", "删除(&D)",
                           "修改(&E) ", "导入(&I)", "导出(&O)", "查询(&F)(hidden)", "设置(&S)",
                           "显示全部", "打印(&P)", "退出(&X)"}));
    QStringList imports;
    for (QAction* a : child<QToolButton>(window.get(), "TB_Import")->menu()->actions())
        imports << a->text();
    EXPECT_EQ(imports, (QStringList{"导入Wab文件(*.Wab)", "导入Excel文件(*.Xls)"}));
    QStringList listMenu, treeMenu;
    for (QAction* a : child<QMenu>(window.get(), "PopupMenu1")->actions())
        if (!a->isSeparator()) listMenu << a->text();
    for (QAction* a : child<QMenu>(window.get(), "PopupMenu2")->actions()) treeMenu << a->text();
    EXPECT_EQ(listMenu, (QStringList{"添加(&A)", "删除(&D)", "修改(&E)", "打开网站", "发送邮件",
                                     "查询(&C)", "打印(&P)"}));
    EXPECT_EQ(treeMenu,
              (QStringList{"添加同级分组", "添加下级分组", "重命名", "删除组", "移到根组"}));
    EXPECT_EQ(child<QPushButton>(window.get(), "Btn_Search")->text(), "快速检索");

    auto* tabs = child<QTabBar>(window.get(), "TabSet1");
    // 27 tabs: 全 followed by the letters A to Z.
    ASSERT_EQ(tabs->count(), 27);
    EXPECT_EQ(tabs->tabText(0), "全");
    EXPECT_EQ(tabs->tabText(26), "Z");
    // The window opens wide enough to show every letter, none behind the tab bar's arrows.
    EXPECT_LE(tabs->tabRect(26).right(), tabs->width()) << "Z is visible";

    QStringList captions;
    for (ui::GridColumn* column : window->contactGrid()->headerColumns())
        captions << column->caption();
    // Only the first four and last four captions are fixed, and OICQ only has to appear somewhere,
    // so the middle columns may come in any order.
    EXPECT_EQ(captions.mid(0, 4), (QStringList{"序号", "姓名", "性别", "生日"}));
    EXPECT_TRUE(captions.contains("OICQ"));
    EXPECT_EQ(captions.mid(captions.size() - 4),
              (QStringList{"自定义字段一", "自定义字段二", "自定义字段三", "自定义字段四"}));
    // 王明 is stored with PersonSex 0; the list shows the name that the fixture's sex table gives
    // for 0.
    EXPECT_EQ(window->book().contacts().field("SexName").asString(), "男");

    // Every second row is drawn grey.
    addContact(QStringLiteral("王二"), family);
    ASSERT_TRUE(window->book().showGroup(family));
    const QAbstractItemModel* rows = window->contactGrid()->view()->model();
    EXPECT_NE(rows->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(rows->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xEE, 0xEE, 0xEE));
}

TEST_F(CustomerInfoWindowTest, ContactsAreAddedAndChangedThroughTheEditor) {
    open();
    whenModal<TFm_CustomerInfoEdit>([this](TFm_CustomerInfoEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "通讯录管理");
        // With the name still empty, BitBtn1 is refused with a prompt and the editor stays open.
        child(editor, "BitBtn1")->click();  // no name yet
        EXPECT_TRUE(editor->isVisible());
        typeInto(editor, "Edt_UserName", QStringLiteral("zhou yu"));
        // 22 digits are typed, but only the first 20 are kept: the stored value below is
        // "13800138000123456789".
        typeInto(editor, "Edt_PersonMobilePhone", QStringLiteral("1380013800012345678901"));
        child(editor, "BitBtn3")->click();  // 保存并添加
        EXPECT_TRUE(editor->isVisible());
        typeInto(editor, "Edt_UserName", QStringLiteral("闫芳"));
        child(editor, "BitBtn1")->click();
    });
    click("TB_Add");
    // The mobile number stops at the editor's 20 characters as it is typed, which is told.
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"姓名不能为空，请输入！",
                           "此处最多可存20个字节（10个汉字），超出的部分已截去。"}));
    // mid(3) skips the three fixture contacts. New contacts go into the group shown, which is
    // family. Each PYHeader comes from the name: "zhou yu" gives Z.
    EXPECT_EQ(stored({"UserName", "GroupID", "PersonMobilePhone", "PYHeader"}).mid(3),
              (QStringList{QStringLiteral("zhou yu|%1|13800138000123456789|Z").arg(family),
                           QStringLiteral("闫芳|%1||Y").arg(family)}));
    EXPECT_EQ(listed(), (QStringList{"王明", "zhou yu", "闫芳"}));

    // A change, then 下一条: saved with the keys; then 取消 leaves the next one as it was.
    window->book().contacts().first();
    window->contactGrid()->syncCursor();
    whenModal<TFm_CustomerInfoEdit>([](TFm_CustomerInfoEdit* editor) {
        typeInto(editor, "Edt_UserName", QStringLiteral("王小明"));
        child(editor, "BitBtn5")->click();
        typeInto(editor, "Edt_UserName", QStringLiteral("不要"));
        child(editor, "BitBtn2")->click();
    });
    click("TB_Edit");
    // PY is worked out again from the new name when the change is saved: 王小明 gives WXM.
    EXPECT_EQ(stored({"UserName", "PY"}).mid(0, 1), QStringList{"王小明|WXM"});
    EXPECT_EQ(stored({"UserName"}).mid(3), (QStringList{"zhou yu", "闫芳"}));
    EXPECT_EQ(listed(), (QStringList{"王小明", "zhou yu", "闫芳"}));

    // Two rows chosen are not edited.
    window->contactGrid()->selectRows({0, 1});
    seams.prompter.asked.clear();
    click("TB_Edit");
    EXPECT_EQ(seams.prompter.texts(), QStringList{"请选择单条记录进行修改!"});
}

TEST_F(CustomerInfoWindowTest, TheEditorsLinksOpenTheHomePageAndMail) {
    open();
    whenModal<TFm_CustomerInfoEdit>([](TFm_CustomerInfoEdit* editor) {
        EXPECT_EQ(child<QToolButton>(editor, "Btn_HomePage")->toolTip(), "打开该网站");
        EXPECT_EQ(child<QToolButton>(editor, "Btn_EMail")->toolTip(), "打开该网站");
        child(editor, "Btn_HomePage")->click();
        typeInto(editor, "Edt_EMail", QStringLiteral("wm@wang.cn"));
        child(editor, "Btn_EMail")->click();
        child(editor, "BitBtn2")->click();
    });
    click("TB_Edit");
    trigger("N_OpenSite");
    trigger("N_SendMail");
    EXPECT_EQ(seams.launcher.urls, (QStringList{"http://www.wang.cn", "mailto:wm@wang.cn",
                                                "http://www.wang.cn", "mailto:wang@wang.cn"}));
}

TEST_F(CustomerInfoWindowTest, LetterTabsAndTheQuickSearch) {
    open();
    auto* tabs = child<QTabBar>(window.get(), "TabSet1");
    // Tab 12 is L, because tab 0 is 全 and A starts at 1. Only 李丽 has that header.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(12).center());  // L
    EXPECT_EQ(tabs->currentIndex(), 12);
    EXPECT_EQ(listed(), QStringList{"李丽"});
    // 全 lists every contact of the user across all groups, in stored order.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(listed(), (QStringList{"王明", "李丽", "张强"}));

    typeInto(window.get(), "Edt_Search", QStringLiteral("邻居"));
    auto* search = child<QLineEdit>(window.get(), "Edt_Search");
    search->setFocus();
    // Return in the search box runs the quick search. It matches 张强 through his Remark, not
    // through his name.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(listed(), QStringList{"张强"});
    click("TB_ShowAll");
    EXPECT_EQ(listed().size(), 3);

    // Queues the text that the next input prompt will return; N_Search then filters by it.
    answerInput(QStringLiteral("李"));
    trigger("N_Search");
    EXPECT_EQ(listed(), QStringList{"李丽"});
    // Clicking a group node replaces any search or letter filter with that group's contacts.
    ASSERT_NO_FATAL_FAILURE(
        pelmora::test::clickItem(tree(), tree()->treeModel()->indexOfKey(QString::number(school))));
    EXPECT_EQ(listed(), QStringList{"张强"});
}

TEST_F(CustomerInfoWindowTest, GroupsAreAddedRenamedMovedAndDeletedWithTheirChecks) {
    open();
    tree()->selectKey(QString::number(school));
    // Each add asks for a name through the input prompt, and both new groups get school as their
    // parent. The sibling is added beside 大学, which is current after it is added.
    answerInput(QStringLiteral("大学"));
    click("TB_AddSubGroup");
    answerInput(QStringLiteral("中学"));
    trigger("N_AddSibling");
    EXPECT_EQ(storedGroups().mid(3), (QStringList{QStringLiteral("大学:%1").arg(school),
                                                  QStringLiteral("中学:%1").arg(school)}));
    // The newest group becomes current in both the tree and the book, and it has no contacts yet.
    EXPECT_EQ(tree()->currentKey(), QString::number(window->book().currentGroupId()));
    EXPECT_TRUE(listed().isEmpty());

    // Renamed in place.
    trigger("N_Rename");
    QLineEdit* editor = nullptr;
    // The tree opens its inline editor as a child QLineEdit; the visible one is the editor in use.
    for (QLineEdit* e : tree()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    pelmora::test::typeText(editor, QStringLiteral("初中"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits through a queued call, and the tree passes the post on after it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return storedGroups().last().startsWith(QStringLiteral("初中")); }, 1000));
    EXPECT_EQ(storedGroups().last(), QStringLiteral("初中:%1").arg(school));
    // Moving to the root stores parent 0 and keeps the name.
    trigger("N_MoveToRoot");
    EXPECT_EQ(storedGroups().last(), "初中:0");

    // The Delete key asks and checks as 删除组 does: 朋友 has 李丽 and a sub-group.
    tree()->selectKey(QString::number(friends));
    seams.prompter.asked.clear();
    seams.prompter.answers = {Answer::Yes};
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"您确定要删除当前节点吗?", "该分组下有数据，该分组不能被删除！"}));
    // school still holds 张强 and 大学, so it is refused the same way. Five groups remain: the three
    // from the fixture plus the two added.
    tree()->selectKey(QString::number(school));
    seams.prompter.asked.clear();
    seams.prompter.answers = {Answer::Yes};
    click("TB_DeleteGroup");
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"您确定要删除当前节点吗?", "该分组下有数据，该分组不能被删除！"}));
    EXPECT_EQ(storedGroups().size(), 5);
}

TEST_F(CustomerInfoWindowTest, AGroupDraggedOntoItsOwnBranchIsRefused) {
    open();
    // Expanding makes school's node visible, so a drop can be aimed at it.
    tree()->expandAll();
    const QStringList before = storedGroups();
    ui::DBTreeModel* model = tree()->treeModel();
    std::unique_ptr<QMimeData> parent(
        model->mimeData({model->indexOfKey(QString::number(friends))}));
    // friends dropped onto its own sub-group is refused at the move stage. Nothing is stored, and
    // the tree keeps school as friends' only child.
    EXPECT_FALSE(dropOnGroup(parent.get(), school));
    EXPECT_EQ(storedGroups(), before);
    EXPECT_EQ(model->childKeys(QString::number(friends)), QStringList{QString::number(school)});

    // Onto another group it becomes that group's sub-group, and is saved.
    std::unique_ptr<QMimeData> sub(model->mimeData({model->indexOfKey(QString::number(school))}));
    EXPECT_TRUE(dropOnGroup(sub.get(), family));
    // Index 2 is school, the third group stored; its parent is now family.
    EXPECT_EQ(storedGroups()[2], QStringLiteral("同学:%1").arg(family));
}

TEST_F(CustomerInfoWindowTest, ContactsDroppedOnAGroupMoveThereWithTheirKeys) {
    // anna gives family two rows, so both of family's contacts can be selected and moved together.
    addContact(QStringLiteral("anna"), family);
    open();
    window->contactGrid()->selectRows({0, 1});
    const std::vector<int> selected = window->selectedContacts();
    ASSERT_EQ(selected.size(), 2u);
    std::unique_ptr<QMimeData> data(ContactsMimeData(selected));
    // The mime data carries the selected RecordIDs and reads back as the same list.
    EXPECT_EQ(ContactsFromMime(data.get()), selected);
    tree()->expandAll();
    EXPECT_TRUE(dropOnGroup(data.get(), school));
    EXPECT_EQ(tree()->currentKey(), QString::number(school));
    // The tree moves to school. The list shows school's contacts in RecordID order, the moved ones
    // among them.
    EXPECT_EQ(listed(), (QStringList{"王明", "张强", "anna"}));
    // The moved contacts get their PYHeader computed (W, A). 张强 was already in school and not
    // moved, so his stays empty.
    EXPECT_EQ(
        stored({"UserName", "GroupID", "PYHeader"}),
        (QStringList{
            QStringLiteral("王明|%1|W").arg(school), QStringLiteral("李丽|%1|L").arg(friends),
            QStringLiteral("张强|%1|").arg(school), QStringLiteral("anna|%1|A").arg(school)}));
}

TEST_F(CustomerInfoWindowTest, DeletingContactsAsksOnceForAll) {
    addContact(QStringLiteral("王二"), family);
    open();
    window->contactGrid()->selectRows({0, 1});
    seams.prompter.answers = {Answer::Yes};
    // One confirmation covers both selected rows. Both are deleted, which leaves family empty.
    QTest::keyClick(window->contactGrid()->view(), Qt::Key_Delete);
    EXPECT_EQ(seams.prompter.texts(), QStringList{"您确信要删除所选记录吗？"});
    EXPECT_EQ(stored({"UserName"}), (QStringList{"李丽", "张强"}));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(CustomerInfoWindowTest, ImportsNeedAGroupAndWabFilesAreExplained) {
    open();
    seams.files.paths = {dir.filePath(QStringLiteral("address.wab"))};
    // The file is chosen with the wab filter, then the user gets the kWabNotReadable prompt.
    click("TB_Import");
    EXPECT_EQ(seams.files.calls.back().filter, "Outlook地址本文件(*.wab)|*.wab");
    EXPECT_EQ(seams.prompter.texts(), QStringList{kWabNotReadable});

    // The spreadsheet import appends to the group shown.
    seams.files.paths = {writeFile(QStringLiteral("c.csv"), "姓名,性别\nzhao,男\n")};
    // The mapping dialog imports with its current column mapping. The row lands in the group shown
    // (family), 男 is stored as 0, and the key is Z.
    whenModal<TFm_MapField>([](TFm_MapField* dialog) { child(dialog, "Btn_Import")->click(); });
    trigger("N_ImportExcel");
    EXPECT_EQ(listed(), (QStringList{"王明", "zhao"}));
    EXPECT_EQ(stored({"UserName", "PersonSex", "GroupID", "PYHeader"}).last(),
              QStringLiteral("zhao|0|%1|Z").arg(family));

    // A user without groups is told to make one first, before any file is asked for.
    window.reset();
    appState().CurrentUserNum = 7;
    open();
    seams.prompter.asked.clear();
    // Counts the file dialogs so far, to show that the three entry points below open none.
    const size_t asked = seams.files.calls.size();
    click("TB_Import");
    trigger("N_ImportExcel");
    click("TB_Add");
    // Each of the three entry points stops with the same prompt, because user 7 has no groups.
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"请先添加分组！", "请先添加分组！", "请先添加分组！"}));
    EXPECT_EQ(seams.files.calls.size(), asked);
}

TEST_F(CustomerInfoWindowTest, OwnFieldNamesBecomeTheColumnCaptions) {
    open();
    whenModal<TFm_CustomerFieldNameSet>([](TFm_CustomerFieldNameSet* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "自定义字段名称设置");
        QStringList labels;
        for (QLabel* l : dialog->findChildren<QLabel*>()) labels << l->text();
        EXPECT_EQ(labels,
                  (QStringList{"自定义字段一", "自定义字段二", "自定义字段三", "自定义字段四"}));
        // Only the third name is changed, so only CustomField3's caption changes.
        typeInto(dialog, "Edt_FieldName3", QStringLiteral("生肖"));
        child(dialog, "BitBtn1")->click();
    });
    click("TB_Setup");
    EXPECT_EQ(window->contactGrid()->columnByField(QStringLiteral("CustomField3"))->caption(),
              "生肖");
}

TEST_F(CustomerInfoWindowTest, PrintingShowsTheListInThePreview) {
    open();
    QString title;
    // The preview opens modally; the callback reads its report title and closes it so the click
    // returns.
    whenModal<reports::TrbPrintPreview>([&title](reports::TrbPrintPreview* preview) {
        title = preview->report().title;
        preview->close();
    });
    click("TB_Print");
    EXPECT_EQ(title, "通讯录");
}

TEST_F(CustomerInfoWindowTest, TheColumnLayoutIsKeptInItsFile) {
    open();
    window->contactGrid()->columnByField(QStringLiteral("Remark"))->setWidth(222);
    window.reset();
    // Destroying the window is what writes the layout file under SysCfgPath; the reopened window
    // reads it back and restores the 222 width.
    EXPECT_TRUE(QFile::exists(appState().SysCfgPath + QString::fromLatin1(kAddressBookLayoutFile)));
    open();
    EXPECT_EQ(window->contactGrid()->columnByField(QStringLiteral("Remark"))->width(), 222);
}

// Inside the program: the menu entry, the tool button and the navigator link open the address
// book of the user, with the group every user gets.
class CustomerInfoProgramTest : public pelmora::test::ProgramWindowTest {};

TEST_F(CustomerInfoProgramTest, TheMenuToolButtonAndNavigatorOpenTheAddressBook) {
    for (const char* opener : {"N_CustomerInfo", "TB_CustomerInfo", "NL_CustomerInfo"}) {
        SCOPED_TRACE(opener);
        QString group;
        whenModal<TFm_CustomerInfo>([&group](TFm_CustomerInfo* window) {
            group = window->groupTree()->treeModel()->text(window->groupTree()->currentKey());
            child(window, "TB_Exit")->click();
        });
        // Menu and tool-button openers are actions; the navigator link is a widget, so it is
        // clicked instead.
        if (auto* action = main->findChild<QAction*>(QString::fromLatin1(opener)))
            action->trigger();
        else
            child(main, opener)->click();
        EXPECT_EQ(group, "默认分类");
    }
}

}  // namespace
}  // namespace pelmora::contacts

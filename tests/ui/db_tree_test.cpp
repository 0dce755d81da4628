#include "ui/controls/db_tree.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTest>

#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/controls/field_link.h"

namespace pelmora::ui {
namespace {

using engine::Dataset;
using engine::FieldType;
using State = engine::Dataset::State;

// The tree's in-place editor that is open (a closed one lingers until it is deleted later).
QLineEdit* openEditorOf(const QTreeView& tree) {
    for (QLineEdit* e : tree.findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// Note categories: 家庭 (1) with 孩子 (3) and its 学校 (4); 工作 (2), whose parent is empty;
// 其他 (5), whose parent names no row; 甲 (6) and 乙 (7), stored as each other's parent.
class DBTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.setFieldDefs({{"RecordID", FieldType::AutoInc, 0},
                         {"TypeName", FieldType::String, 10},
                         {"ParentNodeID", FieldType::Integer, 0}});
        ds.createDataSet();
        const struct {
            const char* name;
            int parent;  // -1: empty
        } stored[] = {{"家庭", 0},  {"工作", -1}, {"孩子", 1}, {"学校", 3},
                      {"其他", 99}, {"甲", 7},    {"乙", 6}};
        for (const auto& r : stored) {
            ds.append();
            ds.field("TypeName").setAsString(QString::fromUtf8(r.name));
            if (r.parent >= 0) ds.field("ParentNodeID").setAsInteger(r.parent);
            ds.post();
        }
        ds.first();
        source.setDataSet(&ds);
        tree = std::make_unique<DBTreeView>(&source, "RecordID", "ParentNodeID", "TypeName");
        tree->resize(300, 400);
        QObject::connect(tree.get(), &DBTreeView::rowPosted,
                         [this](const QString& key) { posted << key; });
    }

    DBTreeModel* model() const { return tree->treeModel(); }
    QLineEdit* openEditor() const { return openEditorOf(*tree); }
    // Every row as "id:name:parent".
    QStringList rows() {
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i)
            out << cellText(ds.valueAt(i, 0)) + u':' + cellText(ds.valueAt(i, 1)) + u':' +
                       cellText(ds.valueAt(i, 2));
        return out;
    }
    // Drops the node onto the target as the tree's drag and drop does.
    bool drop(const QString& key, const QString& target) {
        const std::unique_ptr<QMimeData> data(model()->mimeData({model()->indexOfKey(key)}));
        const QModelIndex onto = model()->indexOfKey(target);
        if (!model()->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, onto)) return false;
        return model()->dropMimeData(data.get(), Qt::MoveAction, -1, -1, onto);
    }

    Dataset ds;
    DataSource source;
    std::unique_ptr<DBTreeView> tree;
    QStringList posted;
};

TEST_F(DBTreeTest, BuildsOneNodePerRowUnderItsParent) {
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model()->nodeCount(), 7);
    // Empty, 0 and unknown parents are top level; of the loop 甲 → 乙 → 甲 the first is.
    const struct {
        const char* key;
        QStringList children;
    } expected[] = {
        {"", {"1", "2", "5", "6"}}, {"1", {"3"}}, {"3", {"4"}}, {"4", {}}, {"6", {"7"}}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(model()->childKeys(e.key), e.children);
    }
    EXPECT_EQ(model()->data(model()->indexOfKey("4")).toString(), "学校");
    EXPECT_EQ(model()->data(model()->indexOfKey("4"), Qt::ToolTipRole).toString(), "学校");
    EXPECT_EQ(model()->branchKeys("1"), (QStringList{"1", "3", "4"}));
    EXPECT_TRUE(model()->isDescendant("4", "1"));
    EXPECT_FALSE(model()->isDescendant("1", "4"));

    // The current row's node is current, and choosing a node moves the dataset.
    EXPECT_EQ(tree->currentKey(), "1");
    ds.setRecNo(4);
    EXPECT_EQ(tree->currentKey(), "4");
    EXPECT_TRUE(tree->isExpanded(model()->indexOfKey("3")));
    tree->setCurrentIndex(model()->indexOfKey("2"));
    EXPECT_EQ(ds.field("TypeName").asString(), "工作");
}

TEST_F(DBTreeTest, RenamingANodeWritesItsTextAndPostsTheRow) {
    EXPECT_TRUE(tree->renameNode("3", QStringLiteral("小孩")));
    EXPECT_EQ(ds.state(), State::Browse);
    EXPECT_EQ(model()->text("3"), "小孩");
    EXPECT_TRUE(posted.isEmpty()) << "the view passes the post on from the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, QStringList{"3"});
    EXPECT_FALSE(tree->renameNode("3", QStringLiteral("小孩")));  // nothing to post
    QCoreApplication::processEvents();

    // In place: the editor writes on Enter, limited to the field's ten bytes.
    tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    ASSERT_TRUE(tree->selectKey("4"));
    tree->startRename();
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    test::typeText(editor, QStringLiteral("学校和兴趣班"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits through a queued call, and the view passes the post on after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return posted.size() == 2; }, 1000));
    EXPECT_EQ(model()->text("4"), "学校和兴趣");
    EXPECT_EQ(posted, (QStringList{"3", "4"}));
    EXPECT_EQ(rows()[3], "4:学校和兴趣:3");
    EXPECT_EQ(tree->currentKey(), "4");

    // Rows ordered by name: the renamed row moves in the view and the nodes are rebuilt while
    // the editor commits.
    ASSERT_TRUE(ds.setIndexFieldNames("TypeName"));
    tree->expandAll();
    ASSERT_TRUE(tree->selectKey("2"));
    tree->startRename();
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    test::typeText(editor, QStringLiteral("啊"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(model()->text("2"), "啊");
    EXPECT_EQ(ds.field("TypeName").asString(), "啊");
    EXPECT_EQ(tree->currentKey(), "2");
    EXPECT_TRUE(tree->isExpanded(model()->indexOfKey("1")));
}

TEST_F(DBTreeTest, DroppingANodeOntoAnotherMakesItThatNodesChild) {
    EXPECT_TRUE(drop("3", "2"));
    EXPECT_EQ(rows()[2], "3:孩子:2");
    EXPECT_EQ(model()->childKeys("2"), QStringList{"3"});
    EXPECT_EQ(model()->childKeys("1"), QStringList{});
    EXPECT_EQ(model()->childKeys("3"), QStringList{"4"});  // the branch moves along
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, QStringList{"3"});
    EXPECT_EQ(ds.state(), State::Browse);

    // Back to the top level, the parent becomes 0; there already, nothing is posted.
    EXPECT_TRUE(tree->moveNode("3", ""));
    EXPECT_EQ(rows()[2], "3:孩子:0");
    EXPECT_FALSE(tree->moveNode("3", ""));
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, (QStringList{"3", "3"}));

    // Dropped through the view, onto the node under the mouse.
    tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    const QPoint at = tree->visualRect(model()->indexOfKey("5")).center();
    const std::unique_ptr<QMimeData> data(model()->mimeData({model()->indexOfKey("4")}));
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &dropped);
    EXPECT_EQ(rows()[3], "4:学校:5");
    EXPECT_EQ(model()->childKeys("5"), QStringList{"4"});

    // Rows dragged from elsewhere (contacts onto a group) go to the window's handler, whether
    // they come as events of the view or straight to the model.
    QStringList offered;
    const QString rowsType = QStringLiteral("application/x-test-rows");
    tree->setForeignDropHandler([&](const QMimeData* d, const QString& target, bool dropping) {
        offered << target + (dropping ? "!" : "?");
        return d->hasFormat(rowsType);
    });
    QMimeData contacts;
    contacts.setData(rowsType, "12");
    const QModelIndex group = model()->indexOfKey("2");
    const QPoint onGroup = tree->visualRect(group).center();
    QDragEnterEvent enterRows(onGroup, Qt::MoveAction, &contacts, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enterRows);
    EXPECT_TRUE(enterRows.isAccepted());
    QDragMoveEvent moveRows(onGroup, Qt::MoveAction, &contacts, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &moveRows);
    EXPECT_TRUE(moveRows.isAccepted());
    QDropEvent dropRows(onGroup, Qt::MoveAction, &contacts, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &dropRows);
    EXPECT_TRUE(offered.endsWith(QStringLiteral("2!"))) << offered.join(u',').toStdString();
    EXPECT_FALSE(offered.filter(QStringLiteral("?")).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, (QStringList{"3", "3", "4"}));  // the tree itself posted nothing for them

    // Data the handler refuses is not taken.
    offered.clear();
    QMimeData text;
    text.setText("12");
    QDragEnterEvent enterText(onGroup, Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enterText);
    EXPECT_FALSE(enterText.isAccepted());
    EXPECT_EQ(offered, QStringList{"2?"});
}

TEST_F(DBTreeTest, ADropThatWouldHideTheBranchIsRefused) {
    const QStringList before = rows();
    const struct {
        const char* key;
        const char* target;
    } refused[] = {{"1", "1"}, {"1", "3"}, {"1", "4"}, {"3", "4"}, {"6", "7"}, {"1", "404"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.key) + " onto " + r.target);
        EXPECT_FALSE(model()->canMove(r.key, r.target));
        EXPECT_FALSE(drop(r.key, r.target));
        EXPECT_FALSE(tree->moveNode(r.key, r.target));
    }
    // Nor onto empty space.
    const std::unique_ptr<QMimeData> data(model()->mimeData({model()->indexOfKey("4")}));
    EXPECT_FALSE(model()->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    // Nor what another tree dragged, without a handler for it.
    DBTreeModel otherTree;
    otherTree.setFields("RecordID", "ParentNodeID", "TypeName");
    otherTree.setDataSource(&source);
    const std::unique_ptr<QMimeData> foreign(otherTree.mimeData({otherTree.indexOfKey("4")}));
    EXPECT_FALSE(
        model()->canDropMimeData(foreign.get(), Qt::MoveAction, -1, -1, model()->indexOfKey("2")));

    EXPECT_EQ(rows(), before);
    EXPECT_EQ(ds.state(), State::Browse);
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(model()->childKeys("1"), QStringList{"3"});
}

TEST_F(DBTreeTest, DeletingANodeDeletesItsWholeBranch) {
    QStringList announced;
    QObject::connect(tree.get(), &DBTreeView::nodeAboutToBeDeleted, [&](const QString& key) {
        announced << key + u'=' + ds.field("TypeName").asString();  // the dataset is on the row
    });
    ASSERT_TRUE(tree->selectKey("1"));
    EXPECT_EQ(tree->deleteCurrentNode(), 3);
    EXPECT_EQ(announced, (QStringList{"4=学校", "3=孩子", "1=家庭"}));
    EXPECT_EQ(rows(), (QStringList{"2:工作:", "5:其他:99", "6:甲:7", "7:乙:6"}));
    EXPECT_EQ(model()->childKeys(""), (QStringList{"2", "5", "6"}));
    EXPECT_EQ(model()->nodeCount(), 4);
    EXPECT_FALSE(tree->currentKey().isEmpty());
    EXPECT_EQ(tree->currentKey(), model()->currentRowKey());
    EXPECT_EQ(tree->deleteNode("404"), 0);
}

TEST_F(DBTreeTest, RowsAddedByTheWindowAppearUnderTheirParent) {
    // "添加子节点" of the notes window: a new row below the current category, posted.
    ASSERT_TRUE(tree->selectKey("2"));
    tree->expandAll();
    ds.append();
    ds.field("TypeName").setAsString(QStringLiteral("新类别"));
    ds.field("ParentNodeID").setAsInteger(2);
    ds.post();
    const QString added = ds.field("RecordID").asString();
    EXPECT_EQ(model()->childKeys("2"), QStringList{added});
    EXPECT_EQ(tree->currentKey(), added);
    EXPECT_TRUE(tree->isExpanded(model()->indexOfKey("1")));  // kept through the rebuild
}

TEST_F(DBTreeTest, TheSelectionGuardCanKeepTheCurrentNode) {
    tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    QStringList asked;
    bool allow = false;
    tree->setSelectionGuard([&](const QString& key) {
        asked << key;
        return allow;
    });
    ASSERT_TRUE(tree->selectKey("1"));
    const QPoint onWork = tree->visualRect(model()->indexOfKey("2")).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onWork);
    EXPECT_EQ(tree->currentKey(), "1");
    EXPECT_EQ(ds.field("TypeName").asString(), "家庭");
    allow = true;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onWork);
    EXPECT_EQ(tree->currentKey(), "2");
    EXPECT_EQ(ds.field("TypeName").asString(), "工作");
    EXPECT_EQ(asked, (QStringList{"2", "2"}));  // asked once per click
}

// A post made just before the view goes is not passed on.
TEST_F(DBTreeTest, AViewThatIsGonePassesNoPostOn) {
    EXPECT_TRUE(tree->renameNode("3", QStringLiteral("小孩")));
    tree.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(rows()[2], "3:小孩:1");
}

// The tree of a window that saves the note categories after every post.
class DBTreeSaveTest : public test::DataFileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFileTest::SetUp());
        test::createCatalogueTable("NoteType");
        ASSERT_TRUE(ui::LoadTable(ds, "NoteType", {}));
        for (const char* name : {"家庭", "工作"}) {
            ds.append();
            ds.field("UserNum").setAsInteger(1);
            ds.field("TypeName").setAsString(QString::fromUtf8(name));
            ds.field("ParentNodeID").setAsInteger(0);
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, "NoteType"));
        ds.first();
        source.setDataSet(&ds);
        tree = std::make_unique<DBTreeView>(&source, "RecordID", "ParentNodeID", "TypeName");
        tree->resize(300, 400);
    }
    void TearDown() override {
        tree.reset();
        DataFileTest::TearDown();
    }

    // The stored name of the category `key`.
    QString storedName(const QString& key) {
        Dataset stored;
        EXPECT_TRUE(ui::LoadTable(stored, "NoteType", QStringLiteral("RecordID=") + key));
        return stored.recordCount() == 1 ? stored.field("TypeName").asString() : QString();
    }

    // Renames the current node through its in-place editor and Enter.
    void renameInPlace(const QString& text) {
        tree->startRename();
        QLineEdit* editor = openEditorOf(*tree);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        test::typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    test::ScopedSeams seams;
    Dataset ds;
    DataSource source;
    std::unique_ptr<DBTreeView> tree;
};

// A save that fails after a rename in place tells the user in a real modal box (which takes the
// focus from the window) only once the editor's commit has returned and the editor is closed;
// the tree keeps the new name and renames again once saves work.
TEST_F(DBTreeSaveTest, AFailedSaveAfterARenameIsToldOnceTheEditorHasCommitted) {
    // Whether the node's editor was still open (its commit not yet returned) at each save.
    std::vector<bool> seen;
    QObject::connect(tree.get(), &DBTreeView::rowPosted, [&](const QString& key) {
        const QModelIndex node = tree->treeModel()->indexOfKey(key);
        seen.push_back(tree->indexWidget(node) != nullptr || openEditorOf(*tree) != nullptr);
        (void)ui::SaveTable(ds, "NoteType");
    });
    seams.prompter.showsBoxes = true;
    tree->show();
    tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree.get()));
    const QString work = tree->treeModel()->childKeys({}).at(1);
    ASSERT_TRUE(tree->selectKey(work));

    ASSERT_NO_FATAL_FAILURE(test::failSavesOf("NoteType"));
    ASSERT_NO_FATAL_FAILURE(renameInPlace(QStringLiteral("单位")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 3000));
    EXPECT_FALSE(seen[0]) << "told while the editor was still committing";
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(tree->treeModel()->text(work), QStringLiteral("单位"));
    EXPECT_EQ(ds.state(), State::Browse);
    EXPECT_EQ(tree->currentKey(), work);
    ASSERT_NO_FATAL_FAILURE(test::allowSaves());
    EXPECT_EQ(storedName(work), QStringLiteral("工作"));

    ASSERT_NO_FATAL_FAILURE(renameInPlace(QStringLiteral("单位们")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 3000));
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(storedName(work), QStringLiteral("单位们"));
}

}  // namespace
}  // namespace pelmora::ui

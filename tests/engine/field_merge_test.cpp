// Datasets bound to one stored table save only the fields they changed: a field another dataset
// saved meanwhile keeps its value, the later save wins a field both changed, and a saving
// dataset then shows the stored row.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "engine/dataset.h"

namespace pelmora::engine {

void PrintTo(const Value& v, std::ostream* out) {
    if (v.isNull())
        *out << "null";
    else if (v.isInt())
        *out << v.intValue();
    else if (v.isFloat())
        *out << v.floatValue();
    else if (v.isBytes())
        *out << '"' << v.bytes() << '"';
    else
        *out << (v.boolValue() ? "true" : "false");
}

namespace {

// ID, then four fields that the datasets edit.
const std::vector<FieldDef> kFields = {{"ID", FieldType::AutoInc, 0},
                                       {"A", FieldType::Integer, 0},
                                       {"B", FieldType::String, 8},
                                       {"C", FieldType::Float, 0},
                                       {"D", FieldType::Integer, 0}};
constexpr int kEdited = 4;  // fields 1 to 4
using Cells = std::vector<Value>;
using Rows = std::map<int64_t, Cells>;  // ID → the cells of fields 1 to 4

// A store of one table in memory, saving as the data file does: the dataset's changes are merged
// into the table's state and the dataset learns what was stored.
class Store {
public:
    explicit Store(const Rows& initial) {
        auto schema = std::make_shared<const Schema>(kFields);
        std::vector<RowPtr> rows;
        for (const auto& [id, cells] : initial) {
            Cells all{Value(id)};
            all.insert(all.end(), cells.begin(), cells.end());
            rows.push_back(Row::make(*schema, all, newRowId()));
        }
        TableState st;
        st.schema = schema;
        st.autoIncCounter = initial.empty() ? 0 : initial.rbegin()->first;
        st.chunks = TableState::chunksOf(rows);
        table = std::make_shared<BoundTable>("T", std::move(st));
    }
    void load(Dataset& ds, const std::string& filter = {}) {
        ASSERT_TRUE(ds.attach(table, filter));
    }
    void save(Dataset& ds) {
        ds.postOrDrop();
        MergeOutcome outcome;
        TableState next = mergeChanges(table->state(), ds.changeSet(), outcome);
        next.autoIncCounter = std::max(next.autoIncCounter, table->handedOut());
        table->setState(std::move(next));
        ds.changesSaved(table, outcome);
    }
    // Saves as the data file saves a recomputed float field (DataFile::saveWithFloats): the rows
    // the dataset holds as stored change in place and are stored with its other changes.
    void saveWithFloats(Dataset& ds, int field, const std::vector<std::pair<int, double>>& values) {
        ds.postOrDrop();
        InPlaceCells inPlace = ds.setFloatsInPlace(field, values);
        ChangeSet cs = ds.changeSet();
        cs.changedInPlace = inPlace.rowIds();
        cs.inPlaceField = field;
        MergeOutcome outcome;
        table->setState(mergeChanges(table->state(), cs, outcome));
        inPlace.announce();
        ds.changesSaved(table, outcome);
    }
    Rows rows() const {
        Rows out;
        for (const RowPtr& r : table->state().allRows()) {
            Cells cells;
            for (int f = 1; f <= kEdited; ++f)
                cells.push_back(r->valueAt(f, kFields[size_t(f)].type));
            out[r->intAt(0)] = cells;
        }
        return out;
    }
    std::shared_ptr<BoundTable> table;
};

// The rows a dataset shows.
Rows shownRows(Dataset& ds) {
    Rows out;
    for (int pos = 0; pos < ds.recordCount(); ++pos) {
        Cells cells;
        for (int f = 1; f <= kEdited; ++f) cells.push_back(ds.valueAt(pos, f));
        out[ds.valueAt(pos, 0).intValue()] = cells;
    }
    return out;
}

void setCell(Dataset& ds, int f, const Value& v) {
    ds.edit();
    ds.fieldAt(f).setValue(v);
    ds.post();
}

TEST(FieldMerge, TwoDatasetsChangingDifferentFieldsOfOneRowKeepBoth) {
    Store store({{1, {Value(1), Value("a"), Value(0.5), Value(0)}}});
    Dataset accounts, marks;
    store.load(accounts);
    store.load(marks);
    setCell(marks, 4, Value(1));  // the mark
    store.save(marks);
    setCell(accounts, 2, Value("b"));  // the name
    store.save(accounts);
    const Cells both{Value(1), Value("b"), Value(0.5), Value(1)};
    EXPECT_EQ(store.rows()[1], both);
    // The saving dataset shows the stored row, the mark included.
    EXPECT_EQ(shownRows(accounts)[1], both);

    // Both change the same field: the later save wins.
    setCell(marks, 1, Value(7));
    setCell(accounts, 1, Value(8));
    store.save(marks);
    store.save(accounts);
    EXPECT_EQ(store.rows()[1][0], Value(8));
    // A field set back to what the dataset loaded is no change: the other's value stays.
    setCell(marks, 3, Value(2.5));
    store.save(marks);
    setCell(accounts, 3, Value(9.0));
    setCell(accounts, 3, Value(0.5));
    store.save(accounts);
    EXPECT_EQ(store.rows()[1][2], Value(2.5));
}

// Cells written without the edit buffer, as a recomputation of one field over many rows writes
// them: the save compares only that field while nothing else was changed, and every field again
// once something else was.
TEST(FieldMerge, CellsWrittenWithoutTheEditBufferSaveOnlyWhatDiffersFromTheLoadedRow) {
    Store store({{1, {Value(1), Value("a"), Value(0.5), Value(0)}},
                 {2, {Value(2), Value("b"), Value(1.5), Value(0)}},
                 {3, {Value(3), Value("c"), Value(2.5), Value(0)}}});
    Dataset balances, marks;
    store.load(balances);
    store.load(marks);
    marks.setRecNo(1);
    setCell(marks, 4, Value(1));
    store.save(marks);
    const RowPtr secondAsStored = store.table->state().allRows()[1];

    balances.setFloatsAt(3, {{0, 10.0}, {1, 20.0}, {2, 30.0}});
    balances.setFloatAt(1, 3, 1.5);  // back to what it was loaded as: no change
    store.save(balances);
    Rows expected{{1, {Value(1), Value("a"), Value(10.0), Value(1)}},
                  {2, {Value(2), Value("b"), Value(1.5), Value(0)}},
                  {3, {Value(3), Value("c"), Value(30.0), Value(0)}}};
    EXPECT_EQ(store.rows(), expected);
    EXPECT_EQ(store.table->state().allRows()[1], secondAsStored)
        << "an unchanged row is not rewritten";
    EXPECT_EQ(shownRows(balances), expected);

    // A text cell written too: both fields count, and a float set back still is no change.
    balances.setFloatAt(0, 3, 11.0);
    balances.setBytesAt(2, 2, "z");
    balances.setFloatAt(2, 3, 31.0);
    balances.setFloatAt(2, 3, 30.0);
    store.save(balances);
    expected[1][2] = Value(11.0);
    expected[3][1] = Value("z");
    EXPECT_EQ(store.rows(), expected);
}

// One dataset in the model: what it shows and the rows its changes count from.
struct Model {
    Rows shown;
    Rows loaded;
    std::set<int64_t> inserted, deleted;
};

// Random edits of random fields of shared rows by three datasets (one ordered, one filtered),
// edits back to the loaded value, deletes, inserts, reloads and saves in random order. After
// every step each dataset shows what the model says, and the table holds what the model's saves
// wrote: each save its changed fields only, the later save winning a field.
TEST(FieldMerge, RandomEditsAndSavesOfThreeDatasetsMatchAModelThatSavesChangedFields) {
    const std::string filter = "D<>3";
    auto passes = [](const Cells& c) { return c[3].isNull() || c[3].intValue() != 3; };
    const auto randomCell = [](std::mt19937& random, int f) -> Value {
        const int pick = int(random() % 4);
        if (pick == 0) return Value();
        switch (f) {
            case 2:
                return Value(std::string(1, char('w' + pick)));
            case 3:
                return Value(0.25 * pick);
            default:
                return Value(pick);
        }
    };
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        Rows initial;
        for (int64_t id = 1; id <= 12; ++id)
            for (int f = 1; f <= kEdited; ++f) initial[id].push_back(randomCell(random, f));
        Store store(initial);
        Rows stored = initial;
        Dataset datasets[3];
        Model models[3];
        auto reload = [&](int d) {
            if (d == 2)
                store.load(datasets[d], filter);
            else
                store.load(datasets[d]);
            if (d == 1) { ASSERT_TRUE(datasets[d].setIndexFieldNames("A;ID")); }
            models[d] = Model{stored, stored, {}, {}};
        };
        for (int d = 0; d < 3; ++d) reload(d);

        for (int step = 0; step < 200; ++step) {
            SCOPED_TRACE(step);
            const int d = int(random() % 3);
            Dataset& ds = datasets[d];
            Model& m = models[d];
            const int op = int(random() % 12);
            const int count = ds.recordCount();
            const int pos = count ? int(random() % uint32_t(count)) : -1;
            const int64_t id = pos >= 0 ? ds.valueAt(pos, 0).intValue() : 0;
            if (op < 5 && pos >= 0) {
                // A field set to a random value, the float and text fields also without the edit
                // buffer.
                const int f = 1 + int(random() % kEdited);
                const Value v = randomCell(random, f);
                if (f == 3 && !v.isNull() && random() % 2) {
                    ds.setFloatAt(pos, f, v.floatValue());
                } else if (f == 2 && random() % 2) {
                    ds.setBytesAt(pos, f, v.isNull() ? std::string() : v.bytes());
                } else {
                    ds.setRecNo(pos + 1);
                    setCell(ds, f, v);
                }
                m.shown[id][size_t(f - 1)] = v;
            } else if (op < 7 && pos >= 0 && !m.inserted.count(id)) {
                // A changed field set back to the value the dataset loaded.
                for (int f = 1; f <= kEdited; ++f) {
                    const Value was = m.loaded[id][size_t(f - 1)];
                    if (m.shown[id][size_t(f - 1)] == was) continue;
                    if (f == 3 && !was.isNull() && random() % 2) {
                        ds.setFloatAt(pos, f, was.floatValue());
                    } else {
                        ds.setRecNo(pos + 1);
                        setCell(ds, f, was);
                    }
                    m.shown[id][size_t(f - 1)] = was;
                    break;
                }
            } else if (op == 7 && pos >= 0) {
                ds.setRecNo(pos + 1);
                ds.del();
                m.shown.erase(id);
                if (!m.inserted.erase(id)) m.deleted.insert(id);
            } else if (op == 8) {
                ds.append();
                Cells cells;
                for (int f = 1; f <= kEdited; ++f) {
                    cells.push_back(randomCell(random, f));
                    ds.fieldAt(f).setValue(cells.back());
                }
                ds.post();
                // The table's latest number: the row may have left the filtered view.
                const int64_t newId = store.table->handedOut();
                m.shown[newId] = cells;
                m.inserted.insert(newId);
            } else if (op == 9) {
                reload(d);
            } else {
                store.save(ds);
                for (int64_t gone : m.deleted) stored.erase(gone);
                for (auto& [rowId, cells] : m.shown) {
                    if (m.inserted.count(rowId)) {
                        stored[rowId] = cells;
                    } else if (cells != m.loaded[rowId] && stored.count(rowId)) {
                        for (size_t f = 0; f < cells.size(); ++f)
                            if (cells[f] != m.loaded[rowId][f]) stored[rowId][f] = cells[f];
                        cells = stored[rowId];
                    } else if (cells == m.loaded[rowId]) {
                        continue;
                    }
                    m.loaded[rowId] = cells;
                }
                m.inserted.clear();
                m.deleted.clear();
                ASSERT_EQ(store.rows(), stored);
            }
            for (int k = 0; k < 3; ++k) {
                Rows expected;
                for (const auto& [rowId, cells] : models[k].shown)
                    if (k != 2 || passes(cells)) expected[rowId] = cells;
                ASSERT_EQ(shownRows(datasets[k]), expected) << "dataset " << k;
            }
        }
    }
}

// A recomputed float field saved over many rows changes the rows that the saving dataset holds
// as stored where they lie, with no copy; a row another dataset keeps as it loaded it (a change of
// its own not saved yet, an edit) is copied instead, so that dataset's later save still writes
// only its own fields and both changes stay.
TEST(FieldMerge, FloatsSavedInPlaceCopyOnlyTheRowsAnotherDatasetKeepsAsLoaded) {
    Store store({{1, {Value(1), Value("a"), Value(0.5), Value(0)}},
                 {2, {Value(2), Value("b"), Value(1.5), Value(0)}},
                 {3, {Value(3), Value("c"), Value(2.5), Value(0)}},
                 {4, {Value(4), Value("d"), Value(3.5), Value(0)}}});
    const std::vector<RowPtr> before = store.table->state().allRows();
    Dataset balances, window, marks, editor;
    store.load(balances);
    store.load(window);
    store.load(marks);
    store.load(editor);
    marks.setRecNo(2);
    setCell(marks, 4, Value(7));  // a mark of row 2, not saved yet
    editor.setRecNo(3);
    editor.edit();
    editor.fieldAt(2).setValue(Value("z"));  // an edit of row 3, still open

    store.saveWithFloats(balances, 3, {{0, 10.0}, {1, 20.0}, {2, 30.0}, {3, 40.0}});
    const std::vector<RowPtr> after = store.table->state().allRows();
    EXPECT_EQ(after[0], before[0]) << "a row held as stored is changed where it lies";
    EXPECT_EQ(after[3], before[3]);
    EXPECT_NE(after[1], before[1]) << "the row another dataset changed is copied";
    EXPECT_NE(after[2], before[2]) << "the row another dataset is editing is copied";
    Rows expected{{1, {Value(1), Value("a"), Value(10.0), Value(0)}},
                  {2, {Value(2), Value("b"), Value(20.0), Value(0)}},
                  {3, {Value(3), Value("c"), Value(30.0), Value(0)}},
                  {4, {Value(4), Value("d"), Value(40.0), Value(0)}}};
    EXPECT_EQ(store.rows(), expected);
    EXPECT_EQ(shownRows(balances), expected);
    EXPECT_FALSE(balances.hasChanges());
    EXPECT_EQ(window.valueAt(0, 3), Value(10.0)) << "a dataset holding the row sees the stored value";
    // What the other datasets loaded stays what they compare against: each saves its own field.
    EXPECT_EQ(editor.fieldAt(3).oldValue(), Value(2.5));
    store.save(marks);
    editor.post();
    store.save(editor);
    expected[2][3] = Value(7);
    expected[3][1] = Value("z");
    EXPECT_EQ(store.rows(), expected);
}

// The balances come in the ledger's order, not the store's: over several chunks, the rows held
// as stored change where they lie whatever the order, and a row the dataset holds in an older
// version than the store's is copied.
TEST(FieldMerge, FloatsSavedInPlaceInAnyOrderOverManyChunks) {
    constexpr int kCount = 3 * int(kChunkRows) + 7;
    Rows initial;
    for (int id = 1; id <= kCount; ++id) initial[id] = {Value(id), Value("r"), Value(0.0), Value(0)};
    Store store(initial);
    Dataset balances, other;
    store.load(balances);
    store.load(other);
    other.setRecNo(700);  // the row of ID 700, saved by another dataset after balances loaded it
    setCell(other, 4, Value(9));
    store.save(other);
    const std::vector<RowPtr> before = store.table->state().allRows();

    std::vector<std::pair<int, double>> values;
    std::mt19937 random(55);
    for (int pos = 0; pos < kCount; ++pos) values.emplace_back(pos, pos * 2.0);
    std::shuffle(values.begin(), values.end(), random);
    store.saveWithFloats(balances, 3, values);

    const std::vector<RowPtr> after = store.table->state().allRows();
    Rows expected = initial;
    for (int id = 1; id <= kCount; ++id) {
        expected[id][2] = Value((id - 1) * 2.0);
        if (id != 700) {
            EXPECT_EQ(after[size_t(id - 1)], before[size_t(id - 1)]) << "row " << id;
        }
    }
    EXPECT_NE(after[699], before[699]) << "the row the store holds in another version is copied";
    expected[700][3] = Value(9);
    EXPECT_EQ(store.rows(), expected);
    EXPECT_EQ(shownRows(balances), expected);
}

// Float cells changed in place and then undone (a save that failed or a unit of work rolled
// back) are as they were for the table and every dataset, and the dataset that set them holds
// them as changes of its own, which a later save stores.
TEST(FieldMerge, FloatsUndoneAfterAFailedSaveStayChangesOfTheDatasetOnly) {
    Store store({{1, {Value(1), Value("a"), Value(0.5), Value(0)}},
                 {2, {Value(2), Value("b"), Value(), Value(0)}}});
    const Rows initial = store.rows();
    Dataset balances, window;
    store.load(balances);
    store.load(window);
    InPlaceCells inPlace = balances.setFloatsInPlace(3, {{0, 10.0}, {1, 20.0}});
    ASSERT_FALSE(inPlace.empty());
    inPlace.undo();
    EXPECT_TRUE(inPlace.empty());
    EXPECT_EQ(store.rows(), initial);
    EXPECT_EQ(shownRows(window), initial);
    EXPECT_EQ(balances.valueAt(0, 3), Value(10.0));
    EXPECT_EQ(balances.valueAt(1, 3), Value(20.0));
    EXPECT_TRUE(balances.hasChanges());
    store.save(balances);
    Rows expected = initial;
    expected[1][2] = Value(10.0);
    expected[2][2] = Value(20.0);
    EXPECT_EQ(store.rows(), expected);
}

// Deleting a set of rows in one pass leaves the view, the cursor, the change log and the stored
// rows as deleting each of them in turn does: rows shown in another order, a row inserted and
// not saved, a changed row, the current row and repeated positions.
TEST(FieldMerge, DeletingASetOfRowsInOnePassEndsAsDeletingThemOneByOne) {
    Rows initial;
    for (int64_t id = 1; id <= 9; ++id) initial[id] = {Value(int(10 - id) % 4), Value("x"), Value(0.5 * double(id)), Value(0)};
    struct Case {
        std::vector<int> positions;
        int current;  // view position of the cursor, 0-based
    };
    const Case cases[] = {{{0, 2, 4}, 2}, {{8, 7, 6}, 0}, {{1, 1, 3, 9}, 9}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4}, {{5}, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.positions));
        Store batch(initial), single(initial);
        Dataset inOnePass, oneByOne;
        for (auto [store, ds] : {std::pair{&batch, &inOnePass}, {&single, &oneByOne}}) {
            store->load(*ds);
            ASSERT_TRUE(ds->setIndexFieldNames("A;ID"));
            ds->setRecNo(4);
            setCell(*ds, 2, Value("y"));  // a changed row
            ds->append();
            ds->fieldAt(1).setValue(Value(2));
            ds->post();  // an inserted row, not saved
            ds->setRecNo(c.current + 1);
        }
        inOnePass.deleteRows(c.positions);
        std::vector<int> positions = c.positions;
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
            const int keep = oneByOne.recNo();
            oneByOne.setRecNo(*it + 1);
            oneByOne.del();
            if (keep - 1 < *it) oneByOne.setRecNo(keep);
            else if (keep - 1 > *it) oneByOne.setRecNo(keep - 1);
        }
        EXPECT_EQ(shownRows(inOnePass), shownRows(oneByOne));
        EXPECT_EQ(inOnePass.recNo(), oneByOne.recNo());
        const ChangeSet a = inOnePass.changeSet(), b = oneByOne.changeSet();
        EXPECT_EQ(a.inserted.size(), b.inserted.size());
        EXPECT_EQ(a.modified.size(), b.modified.size());
        EXPECT_EQ(a.deleted.size(), b.deleted.size());
        batch.save(inOnePass);
        single.save(oneByOne);
        EXPECT_EQ(batch.rows(), single.rows());
    }
}

}  // namespace
}  // namespace pelmora::engine

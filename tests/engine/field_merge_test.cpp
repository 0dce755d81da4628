// Datasets bound to one stored table save only the fields they changed: a field another dataset
// saved meanwhile keeps its value, the later save wins a field both changed, and a saving
// dataset then shows the stored row.

#include <gtest/gtest.h>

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
            if (d == 1) ASSERT_TRUE(datasets[d].setIndexFieldNames("A;ID"));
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

}  // namespace
}  // namespace pelmora::engine

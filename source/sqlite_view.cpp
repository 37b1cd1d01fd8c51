// The aggregate curview_m4: the pass's state is the thread's own, set up by
// RunSqliteColumnPasses around each statement that calls it on that thread
// (the connection runs one statement at a time). Without SQLite built in,
// the pass answers that it is not. Rests on libsqlite3 and the column bounds.
#include "source/sqlite_view.h"
#include <algorithm>
#include <thread>
#include "source/db_engines.h"
#ifdef CURVIEW_WITH_SQLITE
#include <sqlite3.h>
#endif

// ---- Records ------------------------------------------------------------

// A row of the pass: X and each Y with its missing flag.
struct PassRow {
    double X = 0;                   // the row's X, 0
    double Y[MaxSeries] = {};       // each Y, 0
    uint8_t Missing[MaxSeries] = {};  // 1 where a Y is missing, 0
};

// One column's state of one series.
struct PassCell {
    double Rows = 0;                // rows with a Y, 0
    PassRow First, Last;            // the first and last row in the row order
    double Lowest = 0, Highest = 0; // the lowest and highest Y, 0
};

// The state of the pass running on this thread.
struct PassState {
    const ColumnBoundsRecord* Bounds = nullptr;  // the columns' bounds, null
    int Columns = 0;                             // columns of the bounds, 0
    int Series = 0;                              // Y columns a row, 0
    int Last = -1;                               // the column of the row before, -1: none
    std::vector<PassCell> Cells;                 // column after column, each Series cells, empty
};

// ---- State --------------------------------------------------------------

static thread_local PassState* Pass = nullptr;  // the pass running on this thread, null

// ---- Operations ---------------------------------------------------------

// True when row a comes before row b in the row order: X, then each Y, a missing one first.
static bool ComesBefore(const PassRow& a, const PassRow& b, int series) {
    if (a.X != b.X)
        return a.X < b.X;
    for (int s = 0; s < series; ++s) {
        if (a.Missing[s] != b.Missing[s])
            return a.Missing[s] > b.Missing[s];
        if (!a.Missing[s] && a.Y[s] != b.Y[s])
            return a.Y[s] < b.Y[s];
    }
    return false;
}

// The column (from the bounds' first, 0-based) of x, or -1 outside them: the last bound at or left
// of x, the row before's column tried first (a pass in the order of X finds it there).
static int ColumnOfPass(PassState* pass, double x) {
    const std::vector<double>& low = pass->Bounds->Low;
    const int columns = pass->Columns;
    const auto inside = [&](int c) {
        return low[size_t(c)] <= x && (c + 1 < int(low.size()) ? x < low[size_t(c) + 1] : true);
    };
    if (pass->Last >= 0 && inside(pass->Last))
        return pass->Last;
    const int c = int(std::upper_bound(low.begin(), low.begin() + columns, x) - low.begin()) - 1;
    if (c < 0 || !inside(c))
        return -1;
    pass->Last = c;
    return c;
}

// Takes one row into its column's cells.
static void TakeRow(PassState* pass, const PassRow& row) {
    const int column = ColumnOfPass(pass, row.X);
    if (column < 0)
        return;
    for (int s = 0; s < pass->Series; ++s) {
        if (row.Missing[s])
            continue;
        PassCell& cell = pass->Cells[size_t(column * pass->Series + s)];
        const double y = row.Y[s];
        if (cell.Rows == 0) {
            cell.First = cell.Last = row;
            cell.Lowest = cell.Highest = y;
        } else {
            if (ComesBefore(row, cell.First, pass->Series))
                cell.First = row;
            if (ComesBefore(cell.Last, row, pass->Series))
                cell.Last = row;
            cell.Lowest = std::min(cell.Lowest, y);
            cell.Highest = std::max(cell.Highest, y);
        }
        cell.Rows += 1;
    }
}

#ifdef CURVIEW_WITH_SQLITE
// curview_m4's step: the row's X and Y into the pass of this thread (none: the row is dropped).
static void PassStep(sqlite3_context*, int count, sqlite3_value** values) {
    PassState* pass = Pass;
    if (!pass || count != pass->Series + 1 || sqlite3_value_type(values[0]) == SQLITE_NULL)
        return;
    PassRow row;
    row.X = sqlite3_value_double(values[0]);
    for (int s = 0; s < pass->Series; ++s) {
        row.Missing[s] = sqlite3_value_type(values[s + 1]) == SQLITE_NULL ? 1 : 0;
        row.Y[s] = row.Missing[s] ? 0.0 : sqlite3_value_double(values[s + 1]);
    }
    TakeRow(pass, row);
}

// curview_m4's answer: 0 (the pass's state holds what it found).
static void PassEnd(sqlite3_context* context) { sqlite3_result_int(context, 0); }

bool RegisterSqliteView(void* handle, std::string* error) {
    sqlite3* db = SqliteConnectionOf(handle);
    if (sqlite3_create_function_v2(db, "curview_m4", -1, SQLITE_UTF8, nullptr, nullptr, PassStep, PassEnd,
                                   nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}
#else
bool RegisterSqliteView(void*, std::string* error) {
    *error = "SQLite is not built into this program";
    return false;
}
#endif

// One part's pass: sql run on handle with the pass of this thread.
static bool RunPart(void* handle, const std::string& sql, const std::vector<double>& params, PassState* pass,
                    std::string* error) {
    Pass = pass;
    DbRows rows;
    const bool ran = RunSqlite(handle, sql, params, &rows, error);
    Pass = nullptr;
    return ran;
}

// Takes cell b, of rows after or before a's, into a.
static void JoinCells(PassCell* a, const PassCell& b, int series) {
    if (b.Rows == 0)
        return;
    if (a->Rows == 0) {
        *a = b;
        return;
    }
    if (ComesBefore(b.First, a->First, series))
        a->First = b.First;
    if (ComesBefore(a->Last, b.Last, series))
        a->Last = b.Last;
    a->Lowest = std::min(a->Lowest, b.Lowest);
    a->Highest = std::max(a->Highest, b.Highest);
    a->Rows += b.Rows;
}

// The other parts, each on a connection of its own to the file of handle, on a thread of its own.
static bool RunOtherParts(void* handle, const std::vector<std::string>& sqls,
                          const std::vector<std::vector<double>>& params, std::vector<PassState>* passes,
                          std::vector<std::string>* errors) {
#ifdef CURVIEW_WITH_SQLITE
    const char* path = sqlite3_db_filename(SqliteConnectionOf(handle), "main");
    std::vector<std::thread> threads;
    std::vector<uint8_t> ran(sqls.size(), 0);
    for (size_t k = 1; k < sqls.size(); ++k)
        threads.emplace_back([&, k] {
            void* own = nullptr;
            std::string& error = (*errors)[k];
            if (path && OpenSqlite(path, &own, &error) && RegisterSqliteView(own, &error))
                ran[k] = RunPart(own, sqls[k], params[k], &(*passes)[k], &error) ? 1 : 0;
            if (own)
                CloseSqlite(own);
            if (!path)
                error = "the file of the database is not known";
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t k = 1; k < sqls.size(); ++k)
        if (!ran[k])
            return false;
    return true;
#else
    (void)handle, (void)sqls, (void)params, (void)passes, (void)errors;
    return false;
#endif
}

bool RunSqliteColumnPasses(DbSourceRecord* source, const std::vector<std::string>& sqls,
                           const std::vector<std::vector<double>>& params, const ColumnBoundsRecord& bounds,
                           std::vector<ColumnPassRecord>* columns, std::string* error) {
    columns->clear();
    PassState pass;
    pass.Bounds = &bounds;
    pass.Columns = int(bounds.ToEnd ? bounds.Low.size() : bounds.Low.size() - 1);
    pass.Series = source->SeriesCount;
    pass.Cells.assign(size_t(std::max(pass.Columns, 0) * pass.Series), PassCell{});
    std::vector<PassState> passes(sqls.size(), pass);
    std::vector<std::string> errors(sqls.size());
    bool ran = true;
    std::thread others;
    if (sqls.size() > 1)
        others = std::thread([&] { ran = RunOtherParts(source->Handle, sqls, params, &passes, &errors); });
    const bool first = RunPart(source->Handle, sqls[0], params[0], &passes[0], error);
    if (others.joinable())
        others.join();
    if (!first)
        return false;
    if (!ran) {
        for (const std::string& reason : errors)
            if (!reason.empty())
                *error = reason;
        return false;
    }
    for (size_t k = 1; k < passes.size(); ++k)
        for (size_t c = 0; c < pass.Cells.size(); ++c)
            JoinCells(&passes[0].Cells[c], passes[k].Cells[c], pass.Series);
    for (int c = 0; c < pass.Columns; ++c)
        for (int s = 0; s < pass.Series; ++s) {
            const PassCell& cell = passes[0].Cells[size_t(c * pass.Series + s)];
            if (cell.Rows > 0)
                columns->push_back({bounds.FirstColumn + c, int16_t(s), cell.Rows, cell.First.X, cell.First.Y[s],
                                    cell.Last.X, cell.Last.Y[s], cell.Lowest, cell.Highest});
        }
    return true;
}

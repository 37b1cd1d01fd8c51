// The aggregate curview_m4: the pass's state is the thread's own, set up by
// RunSqliteColumnPass around the one statement that calls it on that thread
// (the connection runs one statement at a time). Without SQLite built in,
// the pass answers that it is not. Rests on libsqlite3 and the column bounds.
#include "source/sqlite_view.h"
#include <algorithm>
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
    sqlite3* db = static_cast<sqlite3*>(handle);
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

bool RunSqliteColumnPass(DbSourceRecord* source, const std::string& sql, const std::vector<double>& params,
                         const ColumnBoundsRecord& bounds, std::vector<ColumnPassRecord>* columns,
                         std::string* error) {
    columns->clear();
    PassState pass;
    pass.Bounds = &bounds;
    pass.Columns = int(bounds.ToEnd ? bounds.Low.size() : bounds.Low.size() - 1);
    pass.Series = source->SeriesCount;
    pass.Cells.assign(size_t(std::max(pass.Columns, 0) * pass.Series), PassCell{});
    Pass = &pass;
    DbRows rows;
    const bool ran = RunDbRows(source, sql, params, &rows, error);
    Pass = nullptr;
    if (!ran)
        return false;
    for (int c = 0; c < pass.Columns; ++c)
        for (int s = 0; s < pass.Series; ++s) {
            const PassCell& cell = pass.Cells[size_t(c * pass.Series + s)];
            if (cell.Rows > 0)
                columns->push_back({bounds.FirstColumn + c, int16_t(s), cell.Rows, cell.First.X, cell.First.Y[s],
                                    cell.Last.X, cell.Last.Y[s], cell.Lowest, cell.Highest});
        }
    return true;
}

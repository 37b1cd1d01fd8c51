// The data rows of a table read with a column plan, in one piece or in
// pieces on the cores, each piece into arrays of its own or into its part of
// arrays shared by them all. Rests on the field classes, the short decimals
// (input/short_decimals.h), the gap value (app/series_gaps.h), the big arrays
// and the cores shared out (longdata/side_by_side.h).
#include "input/table_rows.h"
#include <charconv>
#include <cstring>
#include <new>
#include "app/app.h"
#include "app/series_gaps.h"
#include "input/short_decimals.h"
#include "input/time_column.h"
#include "longdata/side_by_side.h"

// ---- Records ------------------------------------------------------------

// What one pass over a text found: its line feeds and whether a double quote stands in it.
struct TextScan {
    size_t LineFeeds;  // line feeds in the text, 0
    bool Quote;        // true when a double quote stands in it, false
};

// ---- State --------------------------------------------------------------

TablePieceSettings TablePieces;

// ---- Operations ---------------------------------------------------------

// The room of rows for count points of each kept column, the values held kept; false, with Overflowed set,
// when the room is fixed. Throws when it cannot be had.
static bool GrowRows(RowsRead* rows, size_t kept, size_t count) {
    if (rows->FixedRoom) {
        rows->Overflowed = true;
        return false;
    }
    rows->Owned.resize(kept);
    rows->Values.resize(kept);
    for (size_t s = 0; s < kept; ++s) {
        BigFloats& values = rows->Owned[s];
        void* grown = BigRealloc(values.Data, values.Count * sizeof(float), count * sizeof(float));
        if (!grown)
            throw std::bad_alloc();
        values.Data = static_cast<float*>(grown);
        values.Count = count;
        rows->Values[s] = values.Data;
    }
    rows->Capacity = count;
    return true;
}

// The times of the points of rows, with room for its capacity: its part of the times shared with other
// pieces, or its own, grown to the capacity.
static int64_t* TimesOf(RowsRead* rows) {
    if (rows->SharedTimes)
        return rows->SharedTimes;
    if (rows->Times.size() < rows->Capacity)
        rows->Times.resize(rows->Capacity);
    return rows->Times.data();
}

// Counts the line feeds of the text from begin to end and looks for a double quote, in one pass.
static TextScan ScanText(const char* begin, const char* end) {
    typedef signed char Bytes __attribute__((vector_size(16)));
    typedef unsigned char Counts __attribute__((vector_size(16)));
    constexpr size_t Width = sizeof(Bytes);
    constexpr size_t StepsPerSum = 255;  // steps a byte of counts holds
    const Bytes feeds = Bytes{} + '\n';
    const Bytes quotes = Bytes{} + '"';
    TextScan scan{0, false};
    Bytes quoted = {};
    const char* p = begin;
    // Sixteen bytes a step: a compare gives all ones (255) in each byte that matches, so counts less it,
    // modulo 256, counts them.
    while (static_cast<size_t>(end - p) >= Width) {
        const size_t left = static_cast<size_t>(end - p) / Width;
        const size_t steps = left < StepsPerSum ? left : StepsPerSum;
        Counts counts = {};
        for (size_t i = 0; i < steps; ++i, p += Width) {
            Bytes bytes;
            std::memcpy(&bytes, p, Width);
            counts -= reinterpret_cast<Counts>(bytes == feeds);
            quoted |= bytes == quotes;
        }
        for (size_t b = 0; b < Width; ++b)
            scan.LineFeeds += counts[b];
    }
    for (size_t b = 0; b < Width; ++b)
        scan.Quote = scan.Quote || quoted[b] != 0;
    for (; p < end; ++p) {
        scan.LineFeeds += *p == '\n';
        scan.Quote = scan.Quote || *p == '"';
    }
    return scan;
}

// The records the text from begin to end may hold at most when its lines end in line feeds: one a line
// feed, and one more after the last.
static size_t LineFeedsAndOne(const char* begin, const char* end) { return ScanText(begin, end).LineFeeds + 1; }

// Counts a field of column c that is not a number, in every row and, when its row became a point, there.
static void CountException(ColumnExceptions* counts, FieldClass kind, bool isPoint) {
    counts->Missing += kind == MissingField;
    counts->Dates += kind == DateTimeField;
    counts->Texts += kind == TextField;
    counts->Huge += kind == HugeField;
    if (isPoint) {
        counts->PointMissing += kind == MissingField;
        counts->PointOther += kind == TextField || kind == DateTimeField;
        counts->PointHuge += kind == HugeField;
    }
}

// Reads a record of plan's columns that are plain numbers and nothing else (the most common record by far)
// at cursor into the point rows->Points of rows, as ReadRecord and ReadField would read it; false, with
// nothing changed, for any other record, which the general reading then reads.
static bool ReadPlainNumberRecord(TableCursor* cursor, const ColumnPlan& plan, RowsRead* rows) {
    const char* p = cursor->Next;
    const char* end = cursor->End;
    const char delimiter = cursor->Delimiter;
    const int* slotOf = plan.SlotOf.data();
    float* const* values = rows->Values.data();
    const size_t point = rows->Points;
    for (int c = 0; c < plan.Columns; ++c) {
        if (!StartsPlainNumber(p, end))
            return false;
        float value = 0.0f;
        const char* numberEnd = ReadShortDecimal(p, end, &value);
        if (!numberEnd) {
            const std::from_chars_result number = std::from_chars(p, end, value);
            if (number.ec != std::errc() || number.ptr >= end)
                return false;
            numberEnd = number.ptr;
        }
        if (slotOf[c] >= 0)
            values[slotOf[c]][point] = value;
        const char after = *numberEnd;
        p = numberEnd + 1;
        if (c + 1 < plan.Columns) {
            if (after != delimiter)
                return false;
            continue;
        }
        if (after == '\r' && p < end && *p == '\n')
            ++p;
        else if (after != '\n' && after != '\r')
            return false;
    }
    cursor->Next = p;
    ++rows->Records;
    ++rows->RowsWith[static_cast<size_t>(plan.Columns)];
    ++rows->PointsWith[static_cast<size_t>(plan.Columns)];
    rows->Points = point + 1;
    return true;
}

// The end of the field not in quotes at p: the first delimiter or line end; null when the field
// starts with a blank or a quote (a quote after blanks opens a quoted field) or runs to the end of the text.
static const char* PlainFieldEnd(const char* p, const char* end, const bool* stops) {
    if (p >= end || *p == ' ' || *p == '"')
        return nullptr;
    while (p < end && !stops[static_cast<unsigned char>(*p)])
        ++p;
    return p < end ? p : nullptr;
}

// Passes the plain number that ends at the delimiter at p, as ReadPlainNumberRecord reads it: its value
// and the character after it; null when it is none.
static const char* PassPlainNumber(const char* p, const char* end, float* value) {
    if (!StartsPlainNumber(p, end))
        return nullptr;
    const char* numberEnd = ReadShortDecimal(p, end, value);
    if (!numberEnd) {
        const std::from_chars_result number = std::from_chars(p, end, *value);
        if (number.ec != std::errc() || number.ptr >= end)
            return nullptr;
        numberEnd = number.ptr;
    }
    return numberEnd;
}

// Passes the line end after the last field at p; null when none stands there.
static const char* PassRecordEnd(const char* p, const char* end) {
    if (*p == '\r')
        return p + 1 < end && p[1] == '\n' ? p + 2 : p + 1;
    return *p == '\n' ? p + 1 : nullptr;
}

// Reads a record of plan's columns whose X field is a plain field (see PlainFieldEnd) and whose other fields
// are plain numbers at cursor, as ReadRecord and the reading of rows would read it: with a time X, X read as
// a time into the point rows->Points; without one, an X that is no number counted (the row no point) with
// its time forms. False, with nothing changed, for any other record, also one whose X reads as a time X
// does not or as a number, which the general reading then reads.
// NOTE: longer than most: the fields' pass and what the record counts for stay together, so that nothing
// is changed until the whole record is known to be taken.
static bool ReadPlainRecordWithFieldX(TableCursor* cursor, const ColumnPlan& plan, RowsRead* rows) {
    const char* p = cursor->Next;
    const char* end = cursor->End;
    const char delimiter = cursor->Delimiter;
    const int* slotOf = plan.SlotOf.data();
    float* const* values = rows->Values.data();
    const size_t point = rows->Points;
    const bool timeX = plan.TimeX != 0;
    FieldSpan xField{p, 0, false, false, 0.0f};
    for (int c = 0; c < plan.Columns; ++c) {
        const char* fieldEnd = nullptr;
        float value = 0.0f;
        if (c == plan.XColumn) {
            fieldEnd = PlainFieldEnd(p, end, cursor->Stops);
            if (!fieldEnd)
                return false;
            xField = FieldSpan{p, static_cast<size_t>(fieldEnd - p), false, false, 0.0f};
            // NOTE: an X that the splitter reads as a number where it stands is left to the general reading.
            float number = 0.0f;
            if (!timeX && PassPlainNumber(p, end, &number) == fieldEnd)
                return false;
        } else {
            fieldEnd = PassPlainNumber(p, end, &value);
            if (!fieldEnd)
                return false;
        }
        const char after = *fieldEnd;
        if (c + 1 < plan.Columns) {
            if (after != delimiter)
                return false;
            p = fieldEnd + 1;
        } else {
            p = PassRecordEnd(fieldEnd, end);
            if (!p)
                return false;
        }
        if (timeX && c != plan.XColumn && slotOf[c] >= 0)
            values[slotOf[c]][point] = value;
    }
    const size_t columns = static_cast<size_t>(plan.Columns);
    if (!timeX) {
        float x = 0.0f;
        const FieldClass kind = ReadField(xField, CommaIn(plan, plan.XColumn), end, &x);
        if (kind == NumberField)
            return false;
        CountException(&rows->Exceptions[static_cast<size_t>(plan.XColumn)], kind, false);
        CountTimeXField(xField, &rows->XForms);
        cursor->Next = p;
        ++rows->Records;
        ++rows->RowsWith[columns];
        return true;
    }
    int64_t micros = 0;
    uint8_t zoned = 0;
    FirstXField first;
    if (plan.CountsFirstX ? !ReadCheckedTimeXField(xField, plan, end, &micros, &zoned, &first)
                          : !ReadTimeXField(xField, plan, &micros, &zoned))
        return false;
    if (plan.CountsFirstX)
        CountFirstXField(first, &rows->FirstX, &rows->XForms);
    if (slotOf[plan.XColumn] >= 0)
        values[slotOf[plan.XColumn]][point] = 0.0f;
    TimesOf(rows)[point] = micros;
    rows->AnyZoned = rows->AnyZoned || zoned != 0;
    cursor->Next = p;
    ++rows->Records;
    ++rows->RowsWith[columns];
    ++rows->PointsWith[columns];
    rows->Points = point + 1;
    return true;
}

// Reads the data rows from cursor to the end of its text with plan into rows (and the record in fields
// first when firstIsData): the kinds of every field that is not a number, and the kept values of each row
// whose X is a number. Throws std::bad_alloc when the room for the values cannot be had.
// NOTE: one loop, longer than most: the quick records, the general one and what each field counts for
// share the row's state (its X, whether it is a point, its slot), which pieces of it would pass around.
static void ReadRows(TableCursor* cursor, std::vector<FieldSpan>* fields, bool firstIsData, const ColumnPlan& plan,
                     RowsRead* rows) {
    const int columns = plan.Columns;
    const size_t kept = plan.Kept.size();
    rows->Exceptions.assign(static_cast<size_t>(columns), ColumnExceptions{0, 0, 0, 0, 0, 0, 0});
    rows->RowsWith.assign(static_cast<size_t>(columns) + 1, 0);
    rows->PointsWith.assign(static_cast<size_t>(columns) + 1, 0);
    if (!rows->FixedRoom)
        GrowRows(rows, kept, LineFeedsAndOne(cursor->Next, cursor->End) + (firstIsData ? 1 : 0));
    const int* slotOf = plan.SlotOf.data();
    ColumnExceptions* exceptions = rows->Exceptions.data();
    // Records of plain numbers only are read at once in a table split at a delimiter.
    // Not for a time X, whose field is read as a time even when it is a number (--time-format epoch).
    // Nor where the dots of a column group thousands.
    const bool plainRecords = cursor->Delimiter != 0 && plan.Columns > 0 && !plan.TimeX && !plan.GroupingDots;
    // Records of plain numbers but X, a field not in quotes, are read at once too: with a time X its time,
    // without one an X that is no number (the first reading of a column of times).
    const bool fieldXRecords = cursor->Delimiter != 0 && plan.Columns > 0 && plan.XColumn >= 0 && !plan.GroupingDots;
    // The time forms of X are counted in a reading without a time X, to decide whether X is one.
    const bool countForms = !plan.TimeX && plan.XColumn >= 0;
    rows->XForms = TimeFieldCounts{};
    rows->FirstX = ColumnExceptions{0, 0, 0, 0, 0, 0, 0};
    bool firstPending = firstIsData;
    for (;;) {
        if (!firstPending) {
            // A full room is grown, or found too small, only for a record that becomes a point.
            if (plainRecords && rows->Points < rows->Capacity && ReadPlainNumberRecord(cursor, plan, rows))
                continue;
            if (fieldXRecords && rows->Points < rows->Capacity && ReadPlainRecordWithFieldX(cursor, plan, rows))
                continue;
            if (!ReadRecord(cursor, fields))
                break;
        }
        firstPending = false;
        ++rows->Records;
        const FieldSpan* field = fields->data();
        const int present = static_cast<int>(fields->size()) < columns ? static_cast<int>(fields->size()) : columns;
        ++rows->RowsWith[present];
        // X first: whether the row becomes a point decides what its other fields count for.
        float x = 0.0f;
        FieldClass xKind = NumberField;
        bool isPoint = true;
        int64_t micros = 0;
        uint8_t zoned = 0;
        if (plan.XColumn != RowNumberColumn) {
            isPoint = plan.XColumn < present;
            if (isPoint && plan.TimeX) {
                // A time X that does not read is counted as what it is, and its row left out.
                if (plan.CountsFirstX) {
                    FirstXField first;
                    isPoint = ReadCheckedTimeXField(field[plan.XColumn], plan, cursor->End, &micros, &zoned, &first);
                    CountFirstXField(first, &rows->FirstX, &rows->XForms);
                    xKind = isPoint ? DateTimeField : first.Kind;
                } else {
                    isPoint = ReadTimeXField(field[plan.XColumn], plan, &micros, &zoned);
                    xKind = isPoint ? DateTimeField
                                    : ReadField(field[plan.XColumn], CommaIn(plan, plan.XColumn), cursor->End, &x);
                }
                x = 0.0f;
            } else if (isPoint) {
                xKind = ReadField(field[plan.XColumn], CommaIn(plan, plan.XColumn), cursor->End, &x);
                isPoint = xKind == NumberField;
                // NOTE: a number fits no time form, so only the other fields are classified.
                if (countForms && xKind != NumberField)
                    CountTimeXField(field[plan.XColumn], &rows->XForms);
            }
        }
        if (isPoint && rows->Points == rows->Capacity && !GrowRows(rows, kept, rows->Capacity + rows->Capacity / 2 + 1))
            return;
        const size_t point = rows->Points;
        for (int c = 0; c < present; ++c) {
            float value = x;
            FieldClass kind = xKind;
            if (c != plan.XColumn)
                kind = ReadField(field[c], CommaIn(plan, c), cursor->End, &value);
            if (kind != NumberField)
                CountException(&exceptions[c], kind, isPoint);
            if (isPoint && slotOf[c] >= 0)
                rows->Values[static_cast<size_t>(slotOf[c])][point] = value;
        }
        if (!isPoint)
            continue;
        for (size_t s = 0; s < kept; ++s)
            if (plan.Kept[s] >= present)
                rows->Values[s][point] = GapValue;
        if (plan.TimeX) {
            TimesOf(rows)[point] = micros;
            rows->AnyZoned = rows->AnyZoned || zoned != 0;
        }
        ++rows->PointsWith[present];
        rows->Points = point + 1;
    }
}

// Reads one piece, the piece numbered number (0 the first), with firstFields as its first record when given.
static void ReadRowPiece(RowPiece* piece, size_t number, const std::vector<FieldSpan>* firstFields,
                         const ColumnPlan* plan) {
    try {
        if (TablePieces.FailingPiece == number + 1)
            throw std::bad_alloc();
        std::vector<FieldSpan> fields;
        if (firstFields)
            fields = *firstFields;
        // The cursor and the counts that change with every row are this thread's own while it reads: the
        // pieces' records lie side by side, and one thread writing a line that another reads slows both.
        TableCursor cursor = piece->Cursor;
        RowsRead rows = std::move(piece->Rows);
        ReadRows(&cursor, &fields, firstFields != nullptr, *plan, &rows);
        piece->Cursor = cursor;
        piece->Rows = std::move(rows);
    } catch (const std::bad_alloc&) {
        piece->Failed = true;
    }
}

// Folds the pieces read into shared arrays into folded, which owns those arrays: the points moved together
// where a piece had fewer points than lines, the counts added up.
static void FoldPieces(const std::vector<RowPiece>& pieces, const ColumnPlan& plan, size_t total, RowsRead* folded) {
    RowsRead& sum = *folded;
    const size_t kept = plan.Kept.size();
    const size_t count = pieces.size();
    const size_t columns = static_cast<size_t>(plan.Columns);
    sum.Exceptions.assign(columns, ColumnExceptions{0, 0, 0, 0, 0, 0, 0});
    sum.RowsWith.assign(columns + 1, 0);
    sum.PointsWith.assign(columns + 1, 0);
    sum.Capacity = total;
    for (size_t k = 0; k < count; ++k) {
        const RowsRead& rows = pieces[k].Rows;
        for (size_t s = 0; s < kept; ++s)
            if (rows.Values[s] != sum.Owned[s].Data + sum.Points && rows.Points > 0)
                std::memmove(sum.Owned[s].Data + sum.Points, rows.Values[s], rows.Points * sizeof(float));
        // A time X: each piece's times are its part of the times shared, moved together as the values.
        if (plan.TimeX && rows.SharedTimes != sum.Times.data() + sum.Points && rows.Points > 0)
            std::memmove(sum.Times.data() + sum.Points, rows.SharedTimes, rows.Points * sizeof(int64_t));
        for (size_t c = 0; c < columns; ++c) {
            ColumnExceptions& into = sum.Exceptions[c];
            const ColumnExceptions& add = rows.Exceptions[c];
            into.Missing += add.Missing;
            into.Dates += add.Dates;
            into.Texts += add.Texts;
            into.PointMissing += add.PointMissing;
            into.PointOther += add.PointOther;
            into.Huge += add.Huge;
            into.PointHuge += add.PointHuge;
        }
        sum.FirstX.Missing += rows.FirstX.Missing;
        sum.FirstX.Dates += rows.FirstX.Dates;
        sum.FirstX.Texts += rows.FirstX.Texts;
        for (size_t c = 0; c <= columns; ++c) {
            sum.RowsWith[c] += rows.RowsWith[c];
            sum.PointsWith[c] += rows.PointsWith[c];
        }
        sum.AnyZoned = sum.AnyZoned || rows.AnyZoned;
        MergeTimeFieldCounts(&sum.XForms, rows.XForms);
        sum.Points += rows.Points;
        sum.Records += rows.Records;
    }
    for (BigFloats& values : sum.Owned)
        sum.Values.push_back(values.Data);
    if (plan.TimeX)
        sum.Times.resize(sum.Points);
}

// Reads the pieces side by side into arrays shared by them all, each piece into the part that its line
// feeds make room for (so that each part is first touched by the thread that fills it), and then folds
// them into one piece, moving parts together where a piece had fewer points than lines; false, with
// pieces left to be read again whole, when a piece holds a quote or more records than line feeds.
// Throws std::bad_alloc when the memory cannot be had.
static bool ReadPiecesIntoSharedRows(std::vector<RowPiece>* pieces, const std::vector<FieldSpan>& first,
                                     bool firstIsData, const ColumnPlan& plan, size_t cores) {
    const size_t count = pieces->size();
    std::vector<size_t> room(count);  // points each piece may give at most
    std::vector<uint8_t> quoted(count);
    RunJobs(count, cores, [pieces, &room, &quoted, firstIsData](size_t k) {
        const TableCursor& cursor = (*pieces)[k].Cursor;
        const TextScan scan = ScanText(cursor.Next, cursor.End);
        quoted[k] = scan.Quote;
        room[k] = scan.LineFeeds + 1 - (cursor.End[-1] == '\n' ? 1 : 0) + (k == 0 && firstIsData ? 1 : 0);
    });
    size_t total = 0;
    for (size_t k = 0; k < count; ++k) {
        if (quoted[k])
            return false;
        total += room[k];
    }
    const size_t kept = plan.Kept.size();
    // NOTE: rows that cannot fit in memory are refused before they are read: the columns kept, a column
    // more (row numbers for X, or a copy where the store cannot take the arrays over) and their index.
    const size_t columnBytes = total * sizeof(float);
    if (!BigHeapCanHold((kept + 1) * columnBytes + kept * columnBytes / 4))
        throw std::bad_alloc();
    RowPiece whole{};
    whole.Rows.Owned.resize(kept);
    for (BigFloats& values : whole.Rows.Owned) {
        values.Data = static_cast<float*>(BigAlloc(total * sizeof(float)));
        if (!values.Data)
            throw std::bad_alloc();
        values.Count = total;
    }
    if (plan.TimeX)
        whole.Rows.Times.resize(total);
    size_t at = 0;
    for (size_t k = 0; k < count; ++k) {
        RowsRead& rows = (*pieces)[k].Rows;
        rows.FixedRoom = true;
        rows.Capacity = room[k];
        for (BigFloats& values : whole.Rows.Owned)
            rows.Values.push_back(values.Data + at);
        if (plan.TimeX)
            rows.SharedTimes = whole.Rows.Times.data() + at;
        at += room[k];
    }
    std::atomic<uint64_t> passDone{0};
    RunJobs(count, cores, [pieces, firstIsData, &first, &plan, &passDone](size_t k) {
        RowPiece& piece = (*pieces)[k];
        const uint64_t bytes = uint64_t(piece.Cursor.End - piece.Cursor.Next);  // the reading moves the cursor on
        ReadRowPiece(&piece, k, k == 0 && firstIsData ? &first : nullptr, &plan);
        AddReadBytes(TablePieces.Progress, &passDone, bytes);
    });
    for (const RowPiece& piece : *pieces)
        if (piece.Failed)
            throw std::bad_alloc();
    for (const RowPiece& piece : *pieces)
        if (piece.Rows.Overflowed)
            return false;
    FoldPieces(*pieces, plan, total, &whole.Rows);
    pieces->clear();
    pieces->push_back(std::move(whole));
    return true;
}

// Reads the data rows from cursor on with plan into pieces, which then hold one piece: a text of many
// megabytes without quotes is split at line ends into pieces (a few a core, so that the cores share them
// out as they go) that the machine's cores read side by side and that are then folded into one; any
// other text is read as one piece. Rows that cannot fit in memory are refused before they are read. Throws std::bad_alloc when the memory cannot be had.
static void ReadDataRows(const TableCursor& cursor, const std::vector<FieldSpan>& first, bool firstIsData,
                         const ColumnPlan& plan, std::vector<RowPiece>* pieces) {
    constexpr size_t PiecesPerCore = 16;  // small enough that the last pieces taken end close together
    const size_t bytesMin = TablePieces.PieceBytesMin > 0 ? TablePieces.PieceBytesMin : 1;
    const size_t size = static_cast<size_t>(cursor.End - cursor.Next);
    const size_t cores = UsableCores();
    MarkReadPass(TablePieces.Progress, size);
    // NOTE: one core reads pieces too, one after the other: their room is known, and refused, before a row is read.
    size_t count = TablePieces.Pieces > 0 ? TablePieces.Pieces : cores * PiecesPerCore;
    if (count > size / bytesMin)
        count = size / bytesMin;
    pieces->clear();
    if (count >= 2) {
        // Whole lines to each piece, about as many bytes each.
        pieces->resize(count);
        const char* start = cursor.Next;
        size_t used = 0;
        for (size_t k = 0; k < count && start < cursor.End; ++k) {
            const char* end = cursor.End;
            if (k + 1 < count) {
                const char* guess = cursor.Next + size / count * (k + 1);
                const void* feed = guess < cursor.End ? std::memchr(guess, '\n', static_cast<size_t>(cursor.End - guess))
                                                      : nullptr;
                end = feed ? static_cast<const char*>(feed) + 1 : cursor.End;
            }
            if (end <= start)
                continue;
            (*pieces)[used].Cursor = cursor;
            (*pieces)[used].Cursor.Next = start;
            (*pieces)[used].Cursor.End = end;
            ++used;
            start = end;
        }
        pieces->resize(used);
        if (ReadPiecesIntoSharedRows(pieces, first, firstIsData, plan, cores))
            return;
        pieces->clear();
    }
    pieces->resize(1);
    (*pieces)[0].Cursor = cursor;
    ReadRowPiece(&(*pieces)[0], 0, firstIsData ? &first : nullptr, &plan);
    if ((*pieces)[0].Failed)
        throw std::bad_alloc();
    std::atomic<uint64_t> passDone{0};
    AddReadBytes(TablePieces.Progress, &passDone, size);
}

// Adds up what the pieces read into table: the counts of every column and the points.
static void CountPieces(const std::vector<RowPiece>& pieces, TableRecord* table) {
    const size_t columns = static_cast<size_t>(table->Columns);
    table->Counts.assign(columns, ColumnCounts{0, 0, 0, 0, 0, 0, 0});
    table->Points = 0;
    table->SkippedRows = 0;
    for (const RowPiece& piece : pieces) {
        const RowsRead& rows = piece.Rows;
        long rowsWith = 0, pointsWith = 0;  // rows and points with a field in column c, from the last column down
        for (size_t c = columns; c-- > 0;) {
            rowsWith += rows.RowsWith[c + 1];
            pointsWith += rows.PointsWith[c + 1];
            const ColumnExceptions& add = rows.Exceptions[c];
            ColumnCounts& sum = table->Counts[c];
            sum.Numbers += rowsWith - add.Missing - add.Dates - add.Texts;
            sum.Dates += add.Dates;
            sum.Texts += add.Texts;
            sum.PointEmpty += add.PointMissing + (static_cast<long>(rows.Points) - pointsWith);
            sum.PointOther += add.PointOther;
            sum.Huge += add.Huge;
            sum.PointHuge += add.PointHuge;
        }
        table->Points += rows.Points;
        table->SkippedRows += rows.Records - static_cast<long>(rows.Points);
    }
}

// Reading throws std::bad_alloc past the pieces, which release what they hold as they go.
void ReadAndCount(const TableCursor& cursor, const std::vector<FieldSpan>& first, bool firstIsData,
                  const ColumnPlan& plan, std::vector<RowPiece>* pieces, TableRecord* table) {
    ReadDataRows(cursor, first, firstIsData, plan, pieces);
    CountPieces(*pieces, table);
}

TimeFieldCounts XTimeForms(const std::vector<RowPiece>& pieces) {
    TimeFieldCounts counts;
    for (const RowPiece& piece : pieces)
        MergeTimeFieldCounts(&counts, piece.Rows.XForms);
    return counts;
}

ColumnCounts FirstReadingXCounts(const std::vector<RowPiece>& pieces, int xColumn) {
    ColumnCounts counts{0, 0, 0, 0, 0, 0, 0};
    for (const RowPiece& piece : pieces) {
        const RowsRead& rows = piece.Rows;
        long rowsWithX = 0;  // rows with a field in the X column
        for (size_t k = static_cast<size_t>(xColumn) + 1; k < rows.RowsWith.size(); ++k)
            rowsWithX += rows.RowsWith[k];
        counts.Numbers += rowsWithX - rows.FirstX.Missing - rows.FirstX.Dates - rows.FirstX.Texts;
        counts.Dates += rows.FirstX.Dates;
        counts.Texts += rows.FirstX.Texts;
    }
    return counts;
}

// Copies the points of piece from its first one on, beginning at point index from of the whole table, into
// the arrays x and values at index at; X is the point's index when the plan's X is the row number.
static void CopyPiecePoints(RowPiece* piece, size_t skip, size_t from, size_t at, const ColumnPlan* plan,
                            const int* ys, int16_t seriesCount, float* x, float* const* values) {
    RowsRead& rows = piece->Rows;
    const size_t count = rows.Points - skip;
    if (plan->XColumn == RowNumberColumn) {
        for (size_t i = 0; i < count; ++i)
            x[at + i] = static_cast<float>(from + skip + i);
    } else {
        std::memcpy(x + at, rows.Values[static_cast<size_t>(plan->SlotOf[plan->XColumn])] + skip,
                    count * sizeof(float));
    }
    for (int16_t s = 0; s < seriesCount; ++s)
        std::memcpy(values[s] + at, rows.Values[static_cast<size_t>(plan->SlotOf[ys[s]])] + skip,
                    count * sizeof(float));
    rows.Values.clear();
    rows.Owned.clear();  // its memory is given back here, beside the other pieces
}

void CopyPoints(std::vector<RowPiece>* pieces, const ColumnPlan& plan, const std::vector<int>& ys,
                       size_t first, float* x, float* const* values) {
    constexpr size_t ThreadedPointsMin = size_t(1) << 16;  // points from which the pieces are copied side by side
    const int16_t seriesCount = static_cast<int16_t>(ys.size());
    std::vector<size_t> from(pieces->size());  // point index of each piece's first point
    size_t points = 0;
    for (size_t k = 0; k < pieces->size(); ++k) {
        from[k] = points;
        points += (*pieces)[k].Rows.Points;
    }
    RunJobs(pieces->size(), points - first >= ThreadedPointsMin ? UsableCores() : 1, [&](size_t k) {
        RowPiece& piece = (*pieces)[k];
        if (from[k] + piece.Rows.Points <= first)
            return;
        const size_t skip = first > from[k] ? first - from[k] : 0;
        CopyPiecePoints(&piece, skip, from[k], from[k] + skip - first, &plan, ys.data(), seriesCount, x, values);
    });
}

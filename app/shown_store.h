// The seam between the viewer and the long table: which store the screen
// draws from (the ShownStore record and its operations, declared in
// app/app.h), and the series of the store shown as the long-series plots read
// it. Rests on the data set (app/app.h) and the long series (longdata/).
#pragma once
#include <cstdint>
#include "app/app.h"
#include "longdata/long_series.h"

// ---- Operations ---------------------------------------------------------

// The series in slot of the store shown: the long table's rows with its pyramid and cells, or the
// data set's own points, which have neither and are drawn point by point.
LongSeries ShownSeries(int16_t slot);

// Long series: series of any number of points, beyond the 16000 of a file,
// held as 32-bit floats, and what makes them quick to show. It holds the
// long table (rows appended, kept newest, slid as a strip chart, and their
// extremes), the min/max pyramid of a series, the extreme cells over X, the
// line reduction that picks the few points that draw the same line picture,
// the big arrays they live in, and the job runner that shares work among the
// cores. It knows nothing of the viewer's data set or state: the viewer
// (app/) decides which store is shown, writes a long table's extremes where
// it needs them, and draws (app/long_series_plot.h, plot/). The input
// (input/) may fill a long table; nothing here calls back into either.
// Rests on the viewer's sizes (app/constants.h), the world mapping
// (graph/graph.h, for the reduction's columns), the screen's size and the C
// heap. This header gathers the folder's headers.
#pragma once
#include "longdata/big_arrays.h"
#include "longdata/extreme_cells.h"
#include "longdata/line_reduction.h"
#include "longdata/long_series.h"
#include "longdata/long_table.h"
#include "longdata/minmax_pyramid.h"
#include "longdata/side_by_side.h"

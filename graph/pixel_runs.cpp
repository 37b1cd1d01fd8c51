// Runs of world values mapped to device pixels in SSE2 lanes, two doubles a
// lane pair, eight values a group; machines without SSE2 map none here and
// leave every value to the world mapping's own loop. Rests on the mapping's
// constants (graph/graph.h) and the SSE2 intrinsics.
#include "graph/pixel_runs.h"

#include "graph/graph.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- Constants ----------------------------------------------------------

constexpr double RunFloorShift = 32768.0;  // pixels, lifts a clamped rounding sum above zero

// ---- Operations ---------------------------------------------------------

#if defined(__SSE2__)

// The upward or rightward pixels of four values, as 32-bit integers. NOTE: each step is the scalar
// mapping's own IEEE operation: the double difference and product, the clamp (MAXPD gives its
// second operand for a NaN, so a NaN goes to the low end as the scalar test sends it), the
// rounding to float and back, the two double sums and the truncation of a positive sum.
static inline __m128i FourPixels(__m128 values, __m128d origin, __m128d scale) {
    const __m128d low = _mm_set1_pd(-double(MappingClamp)), high = _mm_set1_pd(double(MappingClamp));
    const __m128d addend = _mm_set1_pd(PixelRoundingAddend), shift = _mm_set1_pd(RunFloorShift);
    __m128d first = _mm_cvtps_pd(values);
    __m128d second = _mm_cvtps_pd(_mm_movehl_ps(values, values));
    first = _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_sub_pd(first, origin), scale), low), high);
    second = _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_sub_pd(second, origin), scale), low), high);
    first = _mm_add_pd(_mm_add_pd(_mm_cvtps_pd(_mm_cvtpd_ps(first)), addend), shift);
    second = _mm_add_pd(_mm_add_pd(_mm_cvtps_pd(_mm_cvtpd_ps(second)), addend), shift);
    const __m128i both = _mm_unpacklo_epi64(_mm_cvttpd_epi32(first), _mm_cvttpd_epi32(second));
    return _mm_sub_epi32(both, _mm_set1_epi32(int(RunFloorShift)));
}

int MapColumnGroups(const float* xs, int count, double origin, float scale, int16_t* columns) {
    const __m128d origins = _mm_set1_pd(origin), scales = _mm_set1_pd(double(scale));
    int i = 0;
    for (; i + PixelRunGroup <= count; i += PixelRunGroup) {
        const __m128i low = FourPixels(_mm_loadu_ps(xs + i), origins, scales);
        const __m128i high = FourPixels(_mm_loadu_ps(xs + i + 4), origins, scales);
        // Clamped columns lie within 16 bits: the saturating pack changes none.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + i), _mm_packs_epi32(low, high));
    }
    return i;
}

int MapRowGroups(const float* ys, int count, double origin, float scale, int16_t viewportHeight, int16_t* rows) {
    const __m128d origins = _mm_set1_pd(origin), scales = _mm_set1_pd(double(scale));
    const __m128i height = _mm_set1_epi32(viewportHeight);
    int i = 0;
    for (; i + PixelRunGroup <= count; i += PixelRunGroup) {
        const __m128i low = _mm_sub_epi32(height, FourPixels(_mm_loadu_ps(ys + i), origins, scales));
        const __m128i high = _mm_sub_epi32(height, FourPixels(_mm_loadu_ps(ys + i + 4), origins, scales));
        // The saturating pack holds a row at the 16-bit edge as SaturateToPixel does.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + i), _mm_packs_epi32(low, high));
    }
    return i;
}

#else

int MapColumnGroups(const float*, int, double, float, int16_t*) { return 0; }

int MapRowGroups(const float*, int, double, float, int16_t, int16_t*) { return 0; }

#endif

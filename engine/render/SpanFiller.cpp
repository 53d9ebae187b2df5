#include "engine/render/SpanFiller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FIGURA_WIDE_SPANS 1
#include <immintrin.h>
#endif

// Coverage is exact integer arithmetic: corners cut to whole pixels (toward zero), then in doubled coordinates
// (corners at even values, pixel centres at odd ones) each edge function is linear in x, so every row's
// span comes out of three divisions. A centre exactly on an edge belongs to the triangle that has that edge
// going up; the neighbour across the edge sees it going down, so shared edges are drawn once.
// The texel is an affine function of the pixel centre: computed once per span, then stepped in 16.16.

namespace figura::engine {

namespace {

constexpr double MAX_COORD = 1 << 20; // beyond this the caller draws the triangle some other way

// floor without a library call (the build targets plain x86-64)
inline int64_t FloorToInt(double x) {
    const auto t = static_cast<int64_t>(x);
    return static_cast<double>(t) > x ? t - 1 : t;
}

// std::llround without the library call where the value is small enough to have a fraction (beyond that,
// it is whole already)
inline int64_t RoundToInt(double x) {
    if (!(std::fabs(x) < 0x1p52)) return std::llround(x);
    const auto t = static_cast<int64_t>(x);
    const double fraction = x - static_cast<double>(t); // exact
    return t + (fraction >= 0.5) - (fraction <= -0.5);
}

int64_t FloorDiv(int64_t n, int64_t d) { // d > 0
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// One edge's bound on the span as the row moves down: x = n / d rounded (up for a left bound, down for a
// right one) with n growing by a fixed amount per row, kept exact as a quotient and a remainder.
struct EdgeWalk {
    int64_t x = 0, rem = 0, perRow = 0, remPerRow = 0, d = 1;
    void Start(int64_t n, int64_t rowGrowth, int64_t divisor, bool isLeft) {
        d = divisor;
        // left: x = ceil(n / d), n = x * d - rem; right: x = floor(n / d), n = x * d + rem
        x = isLeft ? -FloorDiv(-n, d) : FloorDiv(n, d);
        rem = isLeft ? x * d - n : n - x * d;
        perRow = FloorDiv(rowGrowth, d);
        remPerRow = rowGrowth - perRow * d;
    }
    // the carries are masks, not branches: slopes give them in no pattern a predictor can learn
    void NextLeft() {
        // n + growth = (x + perRow) * d - (rem - remPerRow)
        x += perRow;
        rem -= remPerRow;
        const int64_t carry = rem >> 63;
        rem += d & carry;
        x -= carry;
    }
    void NextRight() {
        x += perRow;
        rem += remPerRow;
        const int64_t carry = (d - 1 - rem) >> 63;
        rem -= d & carry;
        x -= carry;
    }
};

struct Corner {
    int64_t x, y; // whole pixels
    double u, v;  // texels
};

// The rows of a triangle: its box, and the edge walked on each side; where a side has two edges, the second
// takes over at row `takeOver`.
struct Rows {
    int64_t x0, x1, y0, y1, takeOver;
    EdgeWalk left, right, next;
    bool nextIsLeft;
    // the walked edges are copies, kept in registers through the rows
    template <class Span> void Walk(Span&& span) const {
        EdgeWalk l = left, r = right;
        for (int64_t y = y0; y <= y1; ++y) {
            if (y == takeOver) (nextIsLeft ? l : r) = next;
            const int64_t lo = std::max(x0, l.x), hi = std::min(x1, r.x);
            l.NextLeft();
            r.NextRight();
            span(y, lo, hi, std::max(x0, l.x), std::min(x1, r.x));
        }
    }
};

inline uint32_t Div255(uint32_t x) { return x / 255u; }

// floor(x / 255) for two 16-bit lanes at once (each lane at most 255 * 255): exact over that range
inline uint32_t Div255Lanes(uint32_t x) { return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu; }

// RGBA bytes in memory (0xAABBGGRR read little-endian) to ARGB
inline uint32_t ToArgb(uint32_t w) { return (w & 0xFF00FF00u) | (w & 0xFFu) << 16 | (w >> 16 & 0xFFu); }

struct Span {
    uint32_t* out;
    int64_t count;
    int64_t u, v, du, dv, uMax, vMax;
};

// One row: Tint says the texel is multiplied by the colour (r, g, b, a) first; Clamp keeps each texel
// inside the picture (only rows whose ends fall outside need it).
template <bool Clamp>
inline uint32_t Texel(const Span& s, int64_t u, int64_t v, const uint8_t* rgba, int64_t texWidth) {
    int64_t tu, tv;
    if constexpr (Clamp) {
        tu = std::clamp<int64_t>(u, 0, s.uMax) >> 16;
        tv = std::clamp<int64_t>(v, 0, s.vMax) >> 16;
    } else {
        tu = u >> 16;
        tv = v >> 16;
    }
    uint32_t w;
    std::memcpy(&w, rgba + (tv * texWidth + tu) * 4, 4);
    return w;
}

// The blend below, one pixel at a time: texel (RGBA in memory) times the colour, then
// source * a / 255 + destination * (255 - a) / 255 per channel, and a + destination alpha * (255 - a) / 255.
template <bool Tint>
inline void BlendOne(uint32_t* out, uint32_t w, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
    uint32_t al = w >> 24;
    if constexpr (Tint) {
        const uint32_t r = Div255((w & 0xFFu) * mr), g = Div255((w >> 8 & 0xFFu) * mg),
                       b = Div255((w >> 16 & 0xFFu) * mb);
        al = Div255(al * ma);
        w = al << 24 | b << 16 | g << 8 | r;
    }
    if (al == 0) return;
    const uint32_t src = ToArgb(w);
    if (al == 255) {
        *out = src;
        return;
    }
    const uint32_t d = *out, keep = 255u - al;
    const uint32_t rb = Div255Lanes((src & 0x00FF00FFu) * al) + Div255Lanes((d & 0x00FF00FFu) * keep);
    const uint32_t g = Div255((src >> 8 & 0xFFu) * al) + Div255((d >> 8 & 0xFFu) * keep);
    const uint32_t a = al + Div255((d >> 24) * keep);
    *out = a << 24 | g << 8 | rb;
}

#if defined(__SSE2__)
// floor(x / 255) in each 16-bit lane, x at most 255 * 255
inline __m128i Div255x8(__m128i x) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels in 16-bit lanes (B, G, R, A each): the same arithmetic as BlendOne, with no branches (a = 0
// leaves the destination, a = 255 gives the source).
inline __m128i BlendTwo(__m128i texel, __m128i dst, __m128i mod, __m128i alphaOnly) {
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i t = Div255x8(_mm_mullo_epi16(texel, mod));
    // each pixel's alpha in all four of its lanes
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    // the alpha lane takes a whole: 255 * a / 255 = a
    const __m128i s = _mm_or_si128(_mm_andnot_si128(alphaOnly, t), _mm_and_si128(alphaOnly, k255));
    return _mm_add_epi16(Div255x8(_mm_mullo_epi16(s, a)), Div255x8(_mm_mullo_epi16(dst, _mm_sub_epi16(k255, a))));
}
#endif

template <bool Tint, bool Clamp>
void FillSpan(const Span& s, const uint8_t* rgba, int64_t texWidth, uint32_t mr, uint32_t mg, uint32_t mb,
              uint32_t ma) {
    uint32_t* out = s.out;
    uint32_t* const end = out + s.count;
    int64_t u = s.u, v = s.v;
    const int64_t du = s.du, dv = s.dv;
#if defined(__SSE2__)
    // four pixels a step: texels fetched one by one, blended together
    const __m128i zero = _mm_setzero_si128();
    // lanes in destination order (B, G, R, A) for two pixels
    const __m128i mod =
        _mm_setr_epi16(static_cast<short>(mb), static_cast<short>(mg), static_cast<short>(mr), static_cast<short>(ma),
                       static_cast<short>(mb), static_cast<short>(mg), static_cast<short>(mr), static_cast<short>(ma));
    const __m128i alphaOnly = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const bool fullAlpha = ma == 255; // an opaque texel stays opaque
    for (; end - out >= 4; out += 4) {
        const uint32_t t0 = Texel<Clamp>(s, u, v, rgba, texWidth);
        const uint32_t t1 = Texel<Clamp>(s, u + du, v + dv, rgba, texWidth);
        const uint32_t t2 = Texel<Clamp>(s, u + 2 * du, v + 2 * dv, rgba, texWidth);
        const uint32_t t3 = Texel<Clamp>(s, u + 3 * du, v + 3 * dv, rgba, texWidth);
        u += 4 * du;
        v += 4 * dv;
        // RGBA to ARGB: red and blue change places
        const __m128i raw =
            _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), static_cast<int>(t2), static_cast<int>(t3));
        const __m128i ga = _mm_and_si128(raw, _mm_set1_epi32(static_cast<int>(0xFF00FF00u)));
        const __m128i rb = _mm_and_si128(raw, _mm_set1_epi32(0x00FF00FF));
        const __m128i texels = _mm_or_si128(ga, _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
        // nothing to see, or nothing to blend: skip the arithmetic
        const __m128i alpha = _mm_srli_epi32(texels, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
        if (fullAlpha && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) {
            if (Tint) {
                const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), mod));
                const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), mod));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), texels);
            }
            continue;
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        const __m128i lo = BlendTwo(_mm_unpacklo_epi8(texels, zero), _mm_unpacklo_epi8(dst, zero), mod, alphaOnly);
        const __m128i hi = BlendTwo(_mm_unpackhi_epi8(texels, zero), _mm_unpackhi_epi8(dst, zero), mod, alphaOnly);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; out != end; ++out, u += du, v += dv)
        BlendOne<Tint>(out, Texel<Clamp>(s, u, v, rgba, texWidth), mr, mg, mb, ma);
}

template <bool Tint>
void FillRow(const Span& s, const uint8_t* rgba, int64_t texWidth, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
    const int64_t lastU = s.u + s.du * (s.count - 1), lastV = s.v + s.dv * (s.count - 1);
    auto inside = [](int64_t x, int64_t max) { return x >= 0 && x <= max; };
    if (inside(s.u, s.uMax) && inside(lastU, s.uMax) && inside(s.v, s.vMax) && inside(lastV, s.vMax))
        FillSpan<Tint, false>(s, rgba, texWidth, mr, mg, mb, ma);
    else FillSpan<Tint, true>(s, rgba, texWidth, mr, mg, mb, ma);
}

#if defined(FIGURA_WIDE_SPANS)
// The row eight pixels at a time where the processor has AVX2 (checked once at run time): the texel
// stepping, clamping and addressing in lanes, one gather, the same blend arithmetic. A group of nothing but
// clear and opaque texels needs no blend, nor a read of the target. A last short group is drawn whole and
// masked.
#define FIGURA_AVX2 __attribute__((target("avx2")))

FIGURA_AVX2 inline __m256i Div255x16(__m256i x) { // floor(x / 255), exact for every 16-bit x
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

template <bool Tint> FIGURA_AVX2 inline __m256i BlendFour(__m256i texel, __m256i dst, __m256i mod, __m256i k255) {
    const __m256i t = Tint ? Div255x16(_mm256_mullo_epi16(texel, mod)) : texel;
    const __m256i a =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i s = _mm256_blend_epi16(t, k255, 0x88); // the alpha lane takes a whole
    return _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(s, a)),
                            Div255x16(_mm256_mullo_epi16(dst, _mm256_sub_epi16(k255, a))));
}

// What every row of one triangle shares: its texel at a pixel centre is
// corner + dudx * (x + 0.5 - corner x) + dudy * (y + 0.5 - corner y), in that order, then stepped in 16.16.
struct WideTriangle {
    const uint8_t* rgba;
    int texWidth, texHeight;
    double cornerX, cornerY, cornerU, cornerV, dudx, dudy, dvdx, dvdy;
    int32_t du, dv;
    uint32_t mr, mg, mb, ma;
};

// A triangle's sides for the wide fill, in the box's own coordinates (x - x0, y - y0): each edge bounds a row
// at floor(m / d), m = m0 + rowStep * y, taken negated on the left (the ceiling). Where a side has two edges,
// the tighter bound of the two is the edge the row centre meets. Every m and d is a whole number within
// 2^23, so floats hold them exactly.
struct WideEdges {
    float m0[4], rowStep[4], d[4]; // left, left, right, right
    int64_t x0, x1, y0, y1;
    bool leftTwo; // else the right side has two
};
constexpr int64_t FLOAT_EXACT = int64_t(1) << 23;

// Up to 32 rows of one triangle, worked out before any is drawn: where each starts, how many pixels it has
// (none where it is empty) and its first texel in 16.16
constexpr int WIDE_BATCH = 32;
struct WideBatch {
    alignas(32) int32_t lo[WIDE_BATCH], count[WIDE_BATCH], us[WIDE_BATCH], vs[WIDE_BATCH];
    int64_t top = 0;
    int n = 0;
};

// floor(m / d) for eight rows, exactly: with |m| < 2^23 the quotient, rounded, never reaches the next whole
// number
FIGURA_AVX2 inline __m256 EdgeBound(const WideEdges& e, int k, __m256 y) {
    const __m256 m = _mm256_add_ps(_mm256_set1_ps(e.m0[k]), _mm256_mul_ps(_mm256_set1_ps(e.rowStep[k]), y));
    return _mm256_floor_ps(_mm256_div_ps(m, _mm256_set1_ps(e.d[k])));
}

// Four rows' first texels, in the same double arithmetic as one row at a time. Two rewrites change no bit:
// (x + 0.5) - corner is exact either way round, and scaling by 65536 before the sums rather than after is
// exact at every step.
struct TexelMap {
    __m256d offsetX, offsetY, ku, kv, dudx, dudy, dvdx, dvdy;
};
FIGURA_AVX2 inline void FirstTexels(const TexelMap& m, __m128i lo, __m256d y, int32_t* us, int32_t* vs) {
    const __m256d cx = _mm256_add_pd(_mm256_cvtepi32_pd(lo), m.offsetX);
    const __m256d cy = _mm256_add_pd(y, m.offsetY);
    const __m256d u = _mm256_add_pd(_mm256_add_pd(m.ku, _mm256_mul_pd(m.dudx, cx)), _mm256_mul_pd(m.dudy, cy));
    const __m256d v = _mm256_add_pd(_mm256_add_pd(m.kv, _mm256_mul_pd(m.dvdx, cx)), _mm256_mul_pd(m.dvdy, cy));
    _mm_store_si128(reinterpret_cast<__m128i*>(us), _mm256_cvtpd_epi32(_mm256_floor_pd(u)));
    _mm_store_si128(reinterpret_cast<__m128i*>(vs), _mm256_cvtpd_epi32(_mm256_floor_pd(v)));
}

// The batch's rows, eight at a time: their bounds, then their first texels
template <bool LeftTwo> FIGURA_AVX2 void WideRows(WideBatch& b, const WideEdges& e, const WideTriangle& t) {
    constexpr double ONE = 65536.0;
    const TexelMap map{_mm256_set1_pd(0.5 - t.cornerX), _mm256_set1_pd(0.5 - t.cornerY),
                       _mm256_set1_pd(t.cornerU * ONE), _mm256_set1_pd(t.cornerV * ONE),
                       _mm256_set1_pd(t.dudx * ONE),    _mm256_set1_pd(t.dudy * ONE),
                       _mm256_set1_pd(t.dvdx * ONE),    _mm256_set1_pd(t.dvdy * ONE)};
    // an empty row ends up with lo just past hi, both kept within the box
    const auto width = static_cast<float>(e.x1 - e.x0);
    const __m256 zero = _mm256_setzero_ps(), last = _mm256_set1_ps(width), one = _mm256_set1_ps(1.0f);
    const __m256 afterLast = _mm256_set1_ps(width + 1.0f), beforeFirst = _mm256_set1_ps(-1.0f);
    const __m256i x0 = _mm256_set1_epi32(static_cast<int32_t>(e.x0)), iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const auto down = static_cast<int32_t>(b.top - e.y0); // the batch's first row in the box
    const __m256i rowsLeft = _mm256_set1_epi32(b.n);
    for (int i = 0; i < b.n; i += 8) {
        const __m256i rowIndex = _mm256_add_epi32(_mm256_set1_epi32(i), iota);
        const __m256 y = _mm256_cvtepi32_ps(_mm256_add_epi32(rowIndex, _mm256_set1_epi32(down)));
        __m256 lo = _mm256_max_ps(zero, _mm256_sub_ps(zero, EdgeBound(e, 0, y)));
        __m256 hi = _mm256_min_ps(last, EdgeBound(e, 2, y));
        if (LeftTwo) lo = _mm256_max_ps(lo, _mm256_sub_ps(zero, EdgeBound(e, 1, y)));
        else hi = _mm256_min_ps(hi, EdgeBound(e, 3, y));
        lo = _mm256_min_ps(lo, afterLast);
        hi = _mm256_max_ps(hi, beforeFirst);
        // rows past the batch's end have nothing
        const __m256i count = _mm256_and_si256(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_sub_ps(hi, lo), one)),
                                               _mm256_cmpgt_epi32(rowsLeft, rowIndex));
        const __m256i loInt = _mm256_add_epi32(_mm256_cvttps_epi32(lo), x0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(b.lo + i), loInt);
        _mm256_store_si256(reinterpret_cast<__m256i*>(b.count + i), count);
        const __m256d rowY = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(b.top + i)), _mm256_setr_pd(0, 1, 2, 3));
        FirstTexels(map, _mm256_castsi256_si128(loInt), rowY, b.us + i, b.vs + i);
        FirstTexels(map, _mm256_extracti128_si256(loInt, 1), _mm256_add_pd(rowY, _mm256_set1_pd(4.0)), b.us + i + 4,
                    b.vs + i + 4);
    }
}

template <bool Tint, bool AlphaOnly>
FIGURA_AVX2 void FillSpansWide(const WideBatch& batch, const SpanTarget& target, const WideTriangle& t) {
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i uLanes = _mm256_mullo_epi32(iota, _mm256_set1_epi32(t.du));
    const __m256i vLanes = _mm256_mullo_epi32(iota, _mm256_set1_epi32(t.dv));
    const __m256i uStep = _mm256_set1_epi32(8 * t.du), vStep = _mm256_set1_epi32(8 * t.dv);
    const __m256i uMax = _mm256_set1_epi32(t.texWidth - 1), vMax = _mm256_set1_epi32(t.texHeight - 1);
    const __m256i pitch = _mm256_set1_epi32(t.texWidth);
    const __m256i zero = _mm256_setzero_si256(), alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i k255 = _mm256_set1_epi16(255);
    // RGBA bytes to ARGB words: red and blue change places
    const __m256i swap = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                          10, 9, 8, 11, 14, 13, 12, 15);
    const auto b = static_cast<short>(t.mb), g = static_cast<short>(t.mg), r = static_cast<short>(t.mr),
               al = static_cast<short>(t.ma);
    const __m256i mod = _mm256_setr_epi16(b, g, r, al, b, g, r, al, b, g, r, al, b, g, r, al);
    const auto* texels = reinterpret_cast<const int*>(t.rgba);
    const __m256i alphaMod = _mm256_set1_epi32(static_cast<int>(t.ma));
    const __m256i shownPart = _mm256_set1_epi16(static_cast<short>((t.ma * 65536u + 254u) / 255u));
    const __m256i keptPart = _mm256_set1_epi16(static_cast<short>(((255u - t.ma) * 65536u + 254u) / 255u));
    // a pixel's alpha (the low byte of its 32-bit lane) into the four 16-bit lanes of its colour
    const __m256i spreadLo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0, -1, 0,
                                              -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
    const __m256i spreadHi = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1, 8, -1, 8, -1,
                                              8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
    // with full alpha an opaque texel stays opaque and a clear one clear
    const bool hardTexelsStay = t.ma == 255;
    __m256i uq, vq;
    // eight pixels from `out`; a group that is not Whole has `left` (< 8) of them, and `room` pixels to the
    // target's right edge
    auto group = [&]<bool Whole>(uint32_t* out, int32_t left, int32_t room) FIGURA_AVX2 {
        const __m256i tu = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(uq, 16), zero), uMax);
        const __m256i tv = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vq, 16), zero), vMax);
        uq = _mm256_add_epi32(uq, uStep);
        vq = _mm256_add_epi32(vq, vStep);
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(tv, pitch), tu);
        // eight plain loads beat the gather instruction here
        const __m128i atLo = _mm256_castsi256_si128(at), atHi = _mm256_extracti128_si256(at, 1);
        const auto q0 = static_cast<uint64_t>(_mm_cvtsi128_si64(atLo));
        const auto q1 = static_cast<uint64_t>(_mm_extract_epi64(atLo, 1));
        const auto q2 = static_cast<uint64_t>(_mm_cvtsi128_si64(atHi));
        const auto q3 = static_cast<uint64_t>(_mm_extract_epi64(atHi, 1));
        alignas(32) int fetched[8];
        fetched[0] = texels[static_cast<uint32_t>(q0)];
        fetched[1] = texels[q0 >> 32];
        fetched[2] = texels[static_cast<uint32_t>(q1)];
        fetched[3] = texels[q1 >> 32];
        fetched[4] = texels[static_cast<uint32_t>(q2)];
        fetched[5] = texels[q2 >> 32];
        fetched[6] = texels[static_cast<uint32_t>(q3)];
        fetched[7] = texels[q3 >> 32];
        const __m256i px = _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(fetched)), swap);
        const __m256i inSpan = Whole ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(left), iota);
        const __m256i spanAlpha = Whole ? alphaBytes : _mm256_and_si256(alphaBytes, inSpan);
        // a clear or opaque texel's alpha equals its top bit spread over the byte, and opaque ones are stored under
        // that bit as the mask
        const bool hard = (hardTexelsStay || AlphaOnly) &&
                          _mm256_testz_si256(_mm256_xor_si256(px, _mm256_srai_epi32(px, 31)), spanAlpha);
        const __m256i opaqueLanes = Whole ? px : _mm256_and_si256(px, inSpan);
        if (hardTexelsStay && hard) {
            __m256i shown = px;
            if (Tint)
                shown = _mm256_packus_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(px, zero), mod)),
                                            Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(px, zero), mod)));
            // reading the target first would wait on memory
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), opaqueLanes, shown);
            return;
        }
        if (_mm256_testz_si256(px, spanAlpha)) return; // nothing to see
        // by the target's right edge, nothing past the row's last pixel is read or written
        const bool roomy = Whole || room >= 8;
        auto* where = reinterpret_cast<__m256i*>(out);
        const __m256i dst =
            roomy ? _mm256_loadu_si256(where) : _mm256_maskload_epi32(reinterpret_cast<const int*>(out), inSpan);
        __m256i mixed;
        if constexpr (AlphaOnly) {
            if (hard) {
                // clear and opaque texels under one alpha a: an opaque one takes floor(s * a / 255) +
                // floor(d * (255 - a) / 255), and x * w / 255 for every byte x is one multiply-high by
                // ceil(w * 65536 / 255); clear ones are left as they are
                const __m256i lo = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(px, zero), shownPart),
                                                    _mm256_mulhi_epu16(_mm256_unpacklo_epi8(dst, zero), keptPart));
                const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(px, zero), shownPart),
                                                    _mm256_mulhi_epu16(_mm256_unpackhi_epi8(dst, zero), keptPart));
                _mm256_maskstore_epi32(reinterpret_cast<int*>(out), opaqueLanes, _mm256_packus_epi16(lo, hi));
                return;
            }
            // colours times 255 / 255 stay as they are: only the alpha is scaled, once a pixel
            const __m256i a = Div255x16(_mm256_mullo_epi16(_mm256_srli_epi32(px, 24), alphaMod));
            const __m256i aLo = _mm256_shuffle_epi8(a, spreadLo), aHi = _mm256_shuffle_epi8(a, spreadHi);
            const __m256i sLo = _mm256_blend_epi16(_mm256_unpacklo_epi8(px, zero), k255, 0x88);
            const __m256i sHi = _mm256_blend_epi16(_mm256_unpackhi_epi8(px, zero), k255, 0x88);
            const __m256i lo = _mm256_add_epi16(
                Div255x16(_mm256_mullo_epi16(sLo, aLo)),
                Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), _mm256_sub_epi16(k255, aLo))));
            const __m256i hi = _mm256_add_epi16(
                Div255x16(_mm256_mullo_epi16(sHi, aHi)),
                Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), _mm256_sub_epi16(k255, aHi))));
            mixed = _mm256_packus_epi16(lo, hi);
        } else {
            const __m256i lo =
                BlendFour<Tint>(_mm256_unpacklo_epi8(px, zero), _mm256_unpacklo_epi8(dst, zero), mod, k255);
            const __m256i hi =
                BlendFour<Tint>(_mm256_unpackhi_epi8(px, zero), _mm256_unpackhi_epi8(dst, zero), mod, k255);
            mixed = _mm256_packus_epi16(lo, hi);
        }
        if (Whole) _mm256_storeu_si256(where, mixed);
        else if (roomy) _mm256_storeu_si256(where, _mm256_blendv_epi8(dst, mixed, inSpan));
        else _mm256_maskstore_epi32(reinterpret_cast<int*>(out), inSpan, mixed);
    };
    for (int i = 0; i < batch.n; ++i) {
        uq = _mm256_add_epi32(_mm256_set1_epi32(batch.us[i]), uLanes);
        vq = _mm256_add_epi32(_mm256_set1_epi32(batch.vs[i]), vLanes);
        uint32_t* out = target.pixels + (batch.top + i) * target.pitch + batch.lo[i];
        int32_t left = batch.count[i];
        for (; left >= 8; left -= 8, out += 8) group.template operator()<true>(out, 8, 8);
        if (left > 0) group.template operator()<false>(out, left, target.width - batch.lo[i] - (batch.count[i] - left));
    }
}

// Every row of a triangle, in batches: a row's bounds and first texel are long chains of arithmetic, worked out
// for several rows at once before any is drawn
template <bool Tint, bool AlphaOnly = false>
FIGURA_AVX2 void FillRowsWide(const WideEdges& edges, const SpanTarget& target, const WideTriangle& shared) {
    WideBatch batch;
    for (batch.top = edges.y0; batch.top <= edges.y1; batch.top += WIDE_BATCH) {
        batch.n = static_cast<int>(std::min<int64_t>(WIDE_BATCH, edges.y1 - batch.top + 1));
        if (edges.leftTwo) WideRows<true>(batch, edges, shared);
        else WideRows<false>(batch, edges, shared);
        FillSpansWide<Tint, AlphaOnly>(batch, target, shared);
    }
}
#undef FIGURA_AVX2

bool& WideSpansOn() {
    static bool on = __builtin_cpu_supports("avx2");
    return on;
}
#endif

// A 1:1 blended copy, as measured against the software renderer over every source, alpha and destination
// value: colour (s * a >> 8) + (d * (255 - a) >> 8), alpha (a * 255 >> 8) + (da * (255 - a) >> 8); a clear
// source leaves the destination, an opaque one replaces it.
inline uint32_t CopyBlendOne(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const uint32_t keep = 255u - a;
    const uint32_t rb = (((s & 0x00FF00FFu) * a >> 8) & 0x00FF00FFu) + (((d & 0x00FF00FFu) * keep >> 8) & 0x00FF00FFu);
    const uint32_t g = ((s >> 8 & 0xFFu) * a >> 8) + ((d >> 8 & 0xFFu) * keep >> 8);
    const uint32_t al = (a * 255u >> 8) + ((d >> 24) * keep >> 8);
    return al << 24 | g << 8 | rb;
}

#if defined(__SSE2__)
// Two pixels in 16-bit lanes (B, G, R, A each), the arithmetic of CopyBlendOne without its two shortcuts
inline __m128i CopyBlendTwo(__m128i s, __m128i d, __m128i alphaLane) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i srcMul = _mm_or_si128(_mm_andnot_si128(alphaLane, a), _mm_and_si128(alphaLane, k255));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, srcMul), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k255, a)), 8));
}
#endif

// Rgba: the source is RGBA bytes in memory, turned to ARGB on the way
template <bool Rgba> void CopyBlendRow(uint32_t* out, const uint32_t* in, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if constexpr (Rgba) {
            const __m128i rb = _mm_and_si128(s, _mm_set1_epi32(0x00FF00FF));
            s = _mm_or_si128(_mm_and_si128(s, _mm_set1_epi32(static_cast<int>(0xFF00FF00u))),
                             _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)));
        }
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero), opaque = _mm_cmpeq_epi32(alpha, alphaMask);
        const int clearBits = _mm_movemask_epi8(clear);
        if (clearBits == 0xFFFF) continue;
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i lo = CopyBlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), alphaLane);
        const __m128i hi = CopyBlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), alphaLane);
        __m128i r = _mm_packus_epi16(lo, hi);
        r = _mm_or_si128(_mm_andnot_si128(opaque, r), _mm_and_si128(opaque, s));
        r = _mm_or_si128(_mm_andnot_si128(clear, r), _mm_and_si128(clear, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
    }
#endif
    for (; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, in + i, 4); // RGBA rows are bytes
        out[i] = CopyBlendOne(Rgba ? ToArgb(v) : v, out[i]);
    }
}

} // namespace

void CopyPixels(const SpanTarget& target, const uint32_t* src, int srcPitch, int x, int y, int w, int h, bool opaque) {
    if (!target.pixels || !src) return;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + w, target.width), bottom = std::min(y + h, target.height);
    if (left >= right || top >= bottom) return;
    const int n = right - left;
    for (int row = top; row < bottom; ++row) {
        uint32_t* out = target.pixels + static_cast<ptrdiff_t>(row) * target.pitch + left;
        const uint32_t* in = src + static_cast<ptrdiff_t>(row - y) * srcPitch + (left - x);
        if (opaque) std::memcpy(out, in, static_cast<size_t>(n) * 4);
        else CopyBlendRow<false>(out, in, n);
    }
}

void CopyTexels(const SpanTarget& target, const uint8_t* rgba, int texWidth, int texHeight, int srcX, int srcY, int w,
                int h, int x, int y, uint32_t tint) {
    if (!target.pixels || !rgba || srcX < 0 || srcY < 0 || w <= 0 || h <= 0 || srcX + w > texWidth ||
        srcY + h > texHeight)
        return;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + w, target.width), bottom = std::min(y + h, target.height);
    if (left >= right || top >= bottom) return;
    const uint32_t mr = tint >> 24, mg = tint >> 16 & 0xFFu, mb = tint >> 8 & 0xFFu, ma = tint & 0xFFu;
    if (ma == 0) return;
    const int n = right - left;
    for (int row = top; row < bottom; ++row) {
        uint32_t* out = target.pixels + static_cast<ptrdiff_t>(row) * target.pitch + left;
        const int tu = srcX + (left - x), tv = srcY + (row - y);
        if (tint == 0xFFFFFFFFu) {
            CopyBlendRow<true>(
                out, reinterpret_cast<const uint32_t*>(rgba + (static_cast<size_t>(tv) * texWidth + tu) * 4), n);
            continue;
        }
        // a tinted copy blends as a tinted triangle does: one texel a pixel along the row
        const Span span{out, n, int64_t(tu) << 16, int64_t(tv) << 16, int64_t(1) << 16, 0, 0, 0};
        FillSpan<true, false>(span, rgba, texWidth, mr, mg, mb, ma);
    }
}

namespace {

// An untextured triangle of one colour, as the software renderer draws it: the colour blended as a copy is
void SolidRow(uint32_t* out, int64_t n, uint32_t colour) {
    const uint32_t a = colour >> 24;
    if (a == 255) {
        std::fill(out, out + n, colour);
        return;
    }
    const uint32_t keep = 255u - a;
    const uint32_t rb = ((colour & 0x00FF00FFu) * a >> 8) & 0x00FF00FFu, g = (colour >> 8 & 0xFFu) * a >> 8,
                   al = a * 255u >> 8;
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t d = out[i];
        out[i] = (al + ((d >> 24) * keep >> 8)) << 24 | (g + ((d >> 8 & 0xFFu) * keep >> 8)) << 8 |
                 (rb + (((d & 0x00FF00FFu) * keep >> 8) & 0x00FF00FFu));
    }
}

bool Fill(const SpanTarget& target, const uint8_t* rgba, int texWidth, int texHeight, const ScreenVertex& a,
          const ScreenVertex& b, const ScreenVertex& c, bool solid) {
    if (!target.pixels || (!solid && (!rgba || texWidth <= 0 || texHeight <= 0))) return false;
    if (solid) texWidth = texHeight = 1;
    const ScreenVertex* in[3] = {&a, &b, &c};
    int64_t cornerX[3], cornerY[3];
    for (int i = 0; i < 3; ++i) {
        const ScreenVertex& s = *in[i];
        if (!(std::fabs(s.x) < MAX_COORD && std::fabs(s.y) < MAX_COORD &&
              (solid || (std::isfinite(s.u) && std::isfinite(s.v)))))
            return false;
        cornerX[i] = static_cast<int64_t>(s.x);
        cornerY[i] = static_cast<int64_t>(s.y);
    }
    int64_t area =
        (cornerX[1] - cornerX[0]) * (cornerY[2] - cornerY[0]) - (cornerY[1] - cornerY[0]) * (cornerX[2] - cornerX[0]);
    if (area == 0) return true;
    // corners taken in the order that makes the area positive (picked here rather than swapped after)
    const int order[2][3] = {{0, 1, 2}, {0, 2, 1}};
    const int* o = order[area < 0 ? 1 : 0];
    area = std::llabs(area);
    Corner k[3];
    for (int j = 0; j < 3; ++j) {
        const ScreenVertex& s = *in[o[j]];
        // texel corners as the software renderer takes them: the last texel at 1.0, whole texels
        k[j] = {cornerX[o[j]], cornerY[o[j]], solid ? 0.0 : std::trunc(static_cast<double>(s.u) * (texWidth - 1)),
                solid ? 0.0 : std::trunc(static_cast<double>(s.v) * (texHeight - 1))};
    }

    const int64_t minX = std::min({k[0].x, k[1].x, k[2].x}), maxX = std::max({k[0].x, k[1].x, k[2].x});
    const int64_t minY = std::min({k[0].y, k[1].y, k[2].y}), maxY = std::max({k[0].y, k[1].y, k[2].y});
    const int64_t x0 = std::max<int64_t>(minX, 0), x1 = std::min<int64_t>(maxX - 1, target.width - 1);
    const int64_t y0 = std::max<int64_t>(minY, 0), y1 = std::min<int64_t>(maxY - 1, target.height - 1);
    if (x0 > x1 || y0 > y1) return true;

    // edge e runs from corner e to corner e+1; in doubled coordinates its value at pixel (x, y) is
    // base + rowStep * y + step * x, and the pixel is inside when that is at least `need`
    struct EdgeLine {
        int64_t step, rowStep, base, need, top;
    };
    EdgeLine lines[3];
    for (int e = 0; e < 3; ++e) {
        const Corner& p = k[e];
        const Corner& q = k[(e + 1) % 3];
        const int64_t dx = q.x - p.x, dy = q.y - p.y;
        lines[e] = {-2 * dy, 2 * dx, dx * (1 - 2 * p.y) - dy * (1 - 2 * p.x), dy < 0 ? 0 : 1, std::min(p.y, q.y)};
    }

    const double inv = 1.0 / static_cast<double>(area);
    const double du1 = k[1].u - k[0].u, du2 = k[2].u - k[0].u, dv1 = k[1].v - k[0].v, dv2 = k[2].v - k[0].v;
    const double ex1 = static_cast<double>(k[1].x - k[0].x), ex2 = static_cast<double>(k[2].x - k[0].x);
    const double ey1 = static_cast<double>(k[1].y - k[0].y), ey2 = static_cast<double>(k[2].y - k[0].y);
    const double dudx = (du1 * ey2 - du2 * ey1) * inv, dudy = (du2 * ex1 - du1 * ex2) * inv;
    const double dvdx = (dv1 * ey2 - dv2 * ey1) * inv, dvdy = (dv2 * ex1 - dv1 * ex2) * inv;
    constexpr double ONE = 65536.0;
    const int64_t uStep = RoundToInt(dudx * ONE), vStep = RoundToInt(dvdx * ONE);
    const int64_t uMax = (static_cast<int64_t>(texWidth) << 16) - 1, vMax = (static_cast<int64_t>(texHeight) << 16) - 1;

    const uint32_t mr = a.r, mg = a.g, mb = a.b, ma = a.a;
    if (ma == 0) return true;
    const bool tint = (mr & mg & mb & ma) != 255u;
#if defined(FIGURA_WIDE_SPANS)
    // the eight-pixel rows step in 32-bit lanes: every texel coordinate inside the triangle, and seven steps
    // past a row's end, must stay within them
    constexpr double LANE_TEXELS = 16384.0, LANE_STEP = 1 << 26;
    auto fitsLanes = [&](const Corner& q) { return std::fabs(q.u) <= LANE_TEXELS && std::fabs(q.v) <= LANE_TEXELS; };
    // and its row bounds are worked out in floats, exact while every edge value in the box stays within 2^23
    // (a row group runs up to seven rows past the box)
    auto fitsFloats = [&](const EdgeLine& l) {
        const int64_t m0 = l.base + l.rowStep * y0 + l.step * x0 - l.need;
        return std::llabs(m0) + std::llabs(l.rowStep) * (y1 - y0 + 8) < FLOAT_EXACT && std::llabs(l.step) < FLOAT_EXACT;
    };
    const bool wide = !solid && WideSpansOn() && texWidth <= LANE_TEXELS && texHeight <= LANE_TEXELS &&
                      fitsLanes(k[0]) && fitsLanes(k[1]) && fitsLanes(k[2]) && std::llabs(uStep) < LANE_STEP &&
                      std::llabs(vStep) < LANE_STEP && x1 - x0 < FLOAT_EXACT && fitsFloats(lines[0]) &&
                      fitsFloats(lines[1]) && fitsFloats(lines[2]);
    if (wide) {
        const WideTriangle shared{
            rgba, texWidth, texHeight, static_cast<double>(k[0].x), static_cast<double>(k[0].y), k[0].u, k[0].v, dudx,
            dudy, dvdx,     dvdy,      static_cast<int32_t>(uStep), static_cast<int32_t>(vStep), mr,     mg,     mb,
            ma};
        // in the box's own coordinates an edge bounds row y at floor((m0 + rowStep * y) / |step|), m0 its value
        // at the box's corner less `need`; negated on the left
        WideEdges edges;
        edges.x0 = x0;
        edges.x1 = x1;
        edges.y0 = y0;
        edges.y1 = y1;
        int nLeft = 0, nRight = 2;
        for (const EdgeLine& l : lines) {
            if (l.step == 0) continue;
            const int at = l.step > 0 ? nLeft++ : nRight++;
            edges.m0[at] = static_cast<float>(l.base + l.rowStep * y0 + l.step * x0 - l.need);
            edges.rowStep[at] = static_cast<float>(l.rowStep);
            edges.d[at] = static_cast<float>(std::llabs(l.step));
        }
        // with a level edge each side has one: the right takes its edge twice
        edges.leftTwo = nLeft == 2;
        if (nRight == 3) {
            edges.m0[3] = edges.m0[2];
            edges.rowStep[3] = edges.rowStep[2];
            edges.d[3] = edges.d[2];
        }
        if (!tint) FillRowsWide<false>(edges, target, shared);
        else if ((mr & mg & mb) == 255u) FillRowsWide<true, true>(edges, target, shared);
        else FillRowsWide<true>(edges, target, shared);
        return true;
    }
#endif

    // Each side of the triangle is one edge, or two meeting at a corner. On a row, the edge whose height takes
    // in the row's centre is the one that bounds it (the other's line passes outside), so one edge a side is
    // walked: the lower of two takes over at their corner's row, started there.
    struct Side {
        EdgeWalk walk[2];
        int64_t top[2] = {0, 0};
        int n = 0;
    };
    Side left, right;
    for (const EdgeLine& l : lines) {
        const int64_t atRow = l.base + l.rowStep * std::max(y0, l.top);
        // a level edge bounds rows only, and every row in the box lies on its inner side
        if (l.step > 0) {
            left.walk[left.n].Start(l.need - atRow, -l.rowStep, l.step, true);
            left.top[left.n++] = l.top;
        } else if (l.step < 0) {
            right.walk[right.n].Start(atRow - l.need, l.rowStep, -l.step, false);
            right.top[right.n++] = l.top;
        }
    }
    auto takeOverRow = [](Side& side) {
        if (side.n < 2) return std::numeric_limits<int64_t>::max();
        if (side.top[1] < side.top[0]) {
            std::swap(side.walk[0], side.walk[1]);
            std::swap(side.top[0], side.top[1]);
        }
        return side.top[1];
    };
    const int64_t leftTakeOver = takeOverRow(left), rightTakeOver = takeOverRow(right);
    const bool leftTakesOver = leftTakeOver <= y1;
    const Rows rows{x0,
                    x1,
                    y0,
                    y1,
                    std::clamp(std::min(leftTakeOver, rightTakeOver), y0, y1 + 1),
                    left.walk[0],
                    right.walk[0],
                    leftTakesOver ? left.walk[1] : right.walk[1],
                    leftTakesOver};

    rows.Walk([&](int64_t y, int64_t lo, int64_t hi, [[maybe_unused]] int64_t nextLo, [[maybe_unused]] int64_t nextHi) {
#if defined(__SSE2__)
        // a tilted span starts somewhere new on every row, which the hardware does not foresee: ask for the
        // ends of the row after the next while this one is drawn (one row is not enough warning for a short
        // span; the middle of a long row streams in by itself)
        if (y + 1 < y1) {
            const int64_t lo2 = std::clamp(2 * nextLo - lo, x0, x1), hi2 = std::clamp(2 * nextHi - hi, x0, x1);
            const uint32_t* row = target.pixels + (y + 2) * target.pitch;
            _mm_prefetch(reinterpret_cast<const char*>(row + lo2), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(row + hi2), _MM_HINT_T0);
        }
#endif
        if (lo > hi) return;
        if (solid) {
            SolidRow(target.pixels + y * target.pitch + lo, hi - lo + 1, ma << 24 | mr << 16 | mg << 8 | mb);
            return;
        }
        const double cx = static_cast<double>(lo) + 0.5 - static_cast<double>(k[0].x);
        const double cy = static_cast<double>(y) + 0.5 - static_cast<double>(k[0].y);
        const Span span{target.pixels + y * target.pitch + lo,
                        hi - lo + 1,
                        FloorToInt((k[0].u + dudx * cx + dudy * cy) * ONE),
                        FloorToInt((k[0].v + dvdx * cx + dvdy * cy) * ONE),
                        uStep,
                        vStep,
                        uMax,
                        vMax};
        if (tint) FillRow<true>(span, rgba, texWidth, mr, mg, mb, ma);
        else FillRow<false>(span, rgba, texWidth, mr, mg, mb, ma);
    });
    return true;
}

} // namespace

bool FillTriangle(const SpanTarget& target, const uint8_t* rgba, int texWidth, int texHeight, const ScreenVertex& a,
                  const ScreenVertex& b, const ScreenVertex& c) {
    return Fill(target, rgba, texWidth, texHeight, a, b, c, false);
}

bool FillSolidTriangle(const SpanTarget& target, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    return Fill(target, nullptr, 0, 0, a, b, c, true);
}

bool SetWideSpans(bool on) {
#if defined(FIGURA_WIDE_SPANS)
    bool& current = WideSpansOn();
    const bool was = current;
    current = on && __builtin_cpu_supports("avx2");
    return was;
#else
    (void)on;
    return false;
#endif
}

} // namespace figura::engine

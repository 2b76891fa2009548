// The any-length batches with figures (raman_denoise_any_length_batch_with_report
// and _with_quality) against their parts called one after the other: each
// spectrum's lone call, or a scene's despiking over the whole batch followed
// by each spectrum's lone call; the same bits on any thread count; a
// cancelled batch's finished prefix; the argument checks in their order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "axes.h"
#include "same_bits.h"
#include "spiked_spectra.h"
#include "wavelet_smooth_jni.h"

namespace {

using Vector = std::vector<double>;
using Mask = std::vector<std::uint8_t>;
// Samples per spectrum. A batch holds kN * kCount = 5120 values, with spectrum k at k * kN up to
// (k + 1) * kN. Every spike position that scene_of_spectra uses must stay below kN; the highest is
// 600 + 11 * 4 = 644.
constexpr int64_t kN = 1024;
constexpr int64_t kCount = 5;
// Prefill for output buffers. An entry that still holds exactly these bits after a call was not
// written by it.
constexpr double kUnwritten = -1234.5;

// Compares the bytes of two records, so equal NaN bits count as equal, 0.0 and -0.0 differ, and
// any padding takes part. T has to be a plain record that memcmp can read.
template <typename T>
bool same_record(const T &a, const T &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// kCount spectra of kN samples sharing their bands (the scene of
// spiked_spectra.h, cut to kN), each with spikes of its own.
Vector scene_of_spectra() {
  const Vector all = spiked::scene(kCount, 21, 0);
  Vector spectra;
  for (int64_t k = 0; k < kCount; ++k) {
    const double *first = all.data() + k * spiked::kSamples;
    spectra.insert(spectra.end(), first, first + kN);
    // Taken only after the insert, because growing the vector may move its storage and leave an
    // earlier pointer dangling.
    double *spectrum = spectra.data() + k * kN;
    // The positions move with k, so no two spectra have an added spike at the same sample: 150,
    // 187, 224, 261, 298 here and 600, 611, 622, 633, 644 below.
    spectrum[150 + 37 * k] += 300.0;
    spectrum[600 + 11 * k] += 250.0;
  }
  return spectra;
}

// Spectrum k of a batch, and each spectrum of a batch reversed.
Vector spectrum_of(const Vector &batch, int64_t k) {
  return Vector(batch.begin() + k * kN, batch.begin() + (k + 1) * kN);
}
// Reverses the samples inside each spectrum but keeps the spectra in their order. Applying it
// twice gives the batch back, which parts relies on to go to ascending order and return. It serves
// both samples and masks.
template <typename T>
std::vector<T> each_reversed(const std::vector<T> &batch) {
  std::vector<T> reversed(batch.size());
  for (std::size_t k = 0; k < batch.size() / kN; ++k) {
    // For k = 1 and i = 0 this copies sample 2047 to 1024, the last of the second spectrum to its
    // first place.
    for (int64_t i = 0; i < kN; ++i) reversed[k * kN + i] = batch[k * kN + kN - 1 - i];
  }
  return reversed;
}

// Results of one whole batch. Only one of reports and qualities is filled by the denoising calls,
// as the quality flag chooses, and expect_same compares only that one.
struct Figures {
  Vector out;
  Mask masks;
  std::vector<raman_denoise_report> reports;
  std::vector<raman_denoise_quality> qualities;
};

// Fields not set here are zero, among them narrowest_band and the progress callback. Tests that
// need those set them on the returned value.
raman_denoise_batch_options options_of(int despike, int64_t map_width, int edges, int threads) {
  raman_denoise_batch_options options{};
  options.threads = threads;
  options.despike = despike;
  options.map_width = map_width;
  options.edges = edges;
  return options;
}

// The batch itself, reports or qualities as `quality` says.
Figures batch(const Vector &in, const double *axis, const raman_denoise_batch_options &options, bool quality,
              int64_t *finished = nullptr) {
  // The prefills, kUnwritten and 9, keep an entry the batch leaves out from passing as a zero
  // result or a cleared mask.
  Figures f{Vector(in.size(), kUnwritten), Mask(in.size(), 9), std::vector<raman_denoise_report>(kCount),
            std::vector<raman_denoise_quality>(kCount)};
  const int status =
      quality ? raman_denoise_any_length_batch_with_quality(in.data(), axis, kN, kCount, &options, f.out.data(),
                                                            f.qualities.data(), f.masks.data(), finished)
              : raman_denoise_any_length_batch_with_report(in.data(), axis, kN, kCount, &options, f.out.data(),
                                                           f.reports.data(), f.masks.data(), finished);
  // EXPECT rather than ASSERT, since a googletest ASSERT returns from the function without a value
  // and so cannot be used in one that returns Figures.
  EXPECT_EQ(status, RAMAN_DENOISE_OK);
  return f;
}

// The parts: a scene despiked over the whole batch in ascending axis order
// (then each spectrum denoised undespiked), or each spectrum despiked alone,
// through the lone calls.
Figures parts(const Vector &in, const double *axis, bool descending, int despike, int64_t map_width, int edges,
              bool quality) {
  Figures f{Vector(in.size()), Mask(in.size()), std::vector<raman_denoise_report>(kCount),
            std::vector<raman_denoise_quality>(kCount)};
  Vector input = in;
  // One count per spectrum, filled only by the scene branch; the -1 would show up in a compared
  // record if that call left an entry out.
  std::vector<int64_t> spikes(kCount, -1);
  Vector bands(kCount);
  // Mode handed to the lone calls. It differs from despike only after the scene branch has
  // switched it off, so the comparisons of each with despike further down tell whether the scene
  // was despiked here.
  int each = despike;
  if (despike == RAMAN_DENOISE_DESPIKE_SEQUENCE || despike == RAMAN_DENOISE_DESPIKE_MAP) {
    Vector ascending = descending ? each_reversed(in) : in;
    // The bands have to be estimated before the scene call, which overwrites ascending with the
    // despiked samples. Estimating afterwards would measure different data.
    EXPECT_EQ(raman_denoise_despike_narrowest_band(ascending.data(), kCount, kN, bands.data(), nullptr, nullptr),
              RAMAN_DENOISE_OK);
    Mask flags(in.size());
    // Runs in place, with ascending as both input and output. The band argument 0.0 asks for the
    // estimate, which is why bands can stand for what this call used.
    EXPECT_EQ(raman_denoise_despike_scene(ascending.data(), kCount, kN, map_width, 0.0, ascending.data(),
                                          flags.data(), spikes.data()),
              RAMAN_DENOISE_OK);
    // Back to the caller's order, because the lone calls below receive the descending axis itself
    // and expect samples stored to match it. The flags are turned back the same way.
    input = descending ? each_reversed(ascending) : ascending;
    f.masks = descending ? each_reversed(flags) : flags;
    // The samples are already despiked; a second pass in the lone calls could remove more and
    // change the count.
    each = RAMAN_DENOISE_DESPIKE_OFF;
  }
  for (int64_t k = 0; k < kCount; ++k) {
    const Vector x = spectrum_of(input, k);
    Vector out(kN);
    Mask mask(kN);
    // The report call has no edges argument, so edges has an effect only when quality is true.
    // Callers asking for reports must pair them with exact edges.
    const int status =
        quality ? raman_denoise_any_length_with_quality(x.data(), axis, kN, edges, each, 0.0, out.data(), mask.data(),
                                                        &f.qualities[k])
                : raman_denoise_any_length_with_report(x.data(), axis, kN, each, 0.0, out.data(), mask.data(),
                                                       &f.reports[k]);
    EXPECT_EQ(status, RAMAN_DENOISE_OK);
    std::copy(out.begin(), out.end(), f.out.begin() + k * kN);
    // In the scene case the lone mask comes from a call with despiking off, and copying it would
    // wipe out the scene's flags.
    if (each == despike) std::copy(mask.begin(), mask.end(), f.masks.begin() + k * kN);
    if (each != despike) {  // the scene's count, the band it kept (its estimate for 0)
      // The lone call did no despiking, so its record lacks the scene's figures. Both kinds of
      // record are patched, though only the chosen kind is compared.
      f.reports[k].spikes_removed = spikes[k];
      f.qualities[k].spikes_removed = spikes[k];
      f.qualities[k].narrowest_band = bands[k];
    }
  }
  return f;
}

// Bitwise comparison throughout, with no tolerance. The trace set by the caller names the
// combination, and the spectrum index is added here.
void expect_same(const Figures &a, const Figures &b, bool quality) {
  EXPECT_TRUE(same_bits(a.out, b.out));
  EXPECT_EQ(a.masks, b.masks);
  for (int64_t k = 0; k < kCount; ++k) {
    if (quality) {
      EXPECT_TRUE(same_record(a.qualities[k], b.qualities[k])) << "spectrum " << k;
    } else {
      EXPECT_TRUE(same_record(a.reports[k], b.reports[k])) << "spectrum " << k;
    }
  }
}

// Runs 3 axes, 4 modes and 3 pairings of figures with edges, so 36 expected results, each checked
// against a batch on one thread and on three.
TEST(AnyLengthBatchWithReport, EqualsItsPartsOnEveryAxisModeAndThreadCount) {
  const Vector spectra = scene_of_spectra();
  // Both axes must outlive axis_kinds, which keeps raw pointers into them. Each descending flag
  // has to agree with its axis, as parts trusts the flag and does not look at the values.
  const Vector up = axes::uneven(kN), down = axes::uneven(kN, true);
  struct Axis {
    const char *name;
    const double *values;
    bool descending;
  };
  const Axis axis_kinds[] = {{"no axis", nullptr, false}, {"uneven", up.data(), false}, {"uneven, descending", down.data(), true}};
  struct Mode {
    int despike;
    int64_t map_width;
  };
  // The width matters to the map mode only. Five spectra are not a multiple of the width 2, so the
  // count does not fill whole rows.
  const Mode modes[] = {{RAMAN_DENOISE_DESPIKE_OFF, 0},
                        {RAMAN_DENOISE_DESPIKE_ALONE, 0},
                        {RAMAN_DENOISE_DESPIKE_SEQUENCE, 0},
                        {RAMAN_DENOISE_DESPIKE_MAP, 2}};
  for (const Axis &axis : axis_kinds) {
    for (const Mode &mode : modes) {
      for (const bool quality : {false, true}) {
        // The 1.1 report comes with exact edges only; the quality with either.
        for (const int edges : {RAMAN_DENOISE_EDGES_EXACT, RAMAN_DENOISE_EDGES_MIRRORED}) {
          if (!quality && edges != RAMAN_DENOISE_EDGES_EXACT) continue;
          SCOPED_TRACE(std::string(axis.name) + ", despike " + std::to_string(mode.despike) + ", edges " +
                       std::to_string(edges) + (quality ? ", quality" : ", report"));
          // Computed once per combination and used for both thread counts, so a match on each also
          // proves that one and three threads agree bit for bit.
          const Figures expected = parts(spectra, axis.values, axis.descending, mode.despike, mode.map_width, edges,
                                         quality);
          for (const int threads : {1, 3}) {
            const Figures got =
                batch(spectra, axis.values, options_of(mode.despike, mode.map_width, edges, threads), quality);
            expect_same(got, expected, quality);
          }
        }
      }
    }
  }
  // The fixture has spikes for despiking to find.
  const Figures alone = parts(spectra, nullptr, false, RAMAN_DENOISE_DESPIKE_ALONE, 0, 0, false);
  // Two spikes were added to each spectrum. Without this check the comparisons could pass with
  // despiking that never removed anything.
  for (int64_t k = 0; k < kCount; ++k) EXPECT_GE(alone.reports[k].spikes_removed, 2) << k;
}

// Uses a descending axis throughout, so the in-place run also has to cope with the reversal of
// samples. The null figures, masks and finished pointers must be accepted and must not alter the
// output.
TEST(AnyLengthBatchWithReport, InPlaceAndWithoutFiguresGiveTheSameResults) {
  const Vector spectra = scene_of_spectra();
  const Vector axis = axes::uneven(kN, true);
  for (const int despike : {RAMAN_DENOISE_DESPIKE_ALONE, RAMAN_DENOISE_DESPIKE_SEQUENCE}) {
    const auto options = options_of(despike, 0, RAMAN_DENOISE_EDGES_MIRRORED, 2);
    const Figures expected = batch(spectra, axis.data(), options, true);
    // A copy that serves as both input and output. A batch that wrote a sample before it had
    // finished reading it would differ from the run with separate buffers.
    Vector in_place = spectra;
    ASSERT_EQ(raman_denoise_any_length_batch_with_quality(in_place.data(), axis.data(), kN, kCount, &options,
                                                          in_place.data(), nullptr, nullptr, nullptr),
              RAMAN_DENOISE_OK);
    EXPECT_TRUE(same_bits(in_place, expected.out)) << despike;
  }
  // Without despiking or figures: each spectrum's lone call under the edge
  // rule, and for the exact rule the bits of the any-length batch of 1.1
  // (which has that rule only).
  for (const int edges : {RAMAN_DENOISE_EDGES_EXACT, RAMAN_DENOISE_EDGES_MIRRORED}) {
    const auto options = options_of(RAMAN_DENOISE_DESPIKE_OFF, 0, edges, 2);
    Vector figured(spectra.size()), lone(spectra.size());
    // The report entry point is given the mirrored rule here as well, and with null reports it is
    // expected to return OK.
    ASSERT_EQ(raman_denoise_any_length_batch_with_report(spectra.data(), axis.data(), kN, kCount, &options,
                                                         figured.data(), nullptr, nullptr, nullptr),
              RAMAN_DENOISE_OK);
    for (int64_t k = 0; k < kCount; ++k) {
      ASSERT_EQ(raman_denoise_any_length_edges(spectra.data() + k * kN, axis.data(), kN, edges, lone.data() + k * kN),
                RAMAN_DENOISE_OK);
    }
    EXPECT_TRUE(same_bits(figured, lone)) << "edges " << edges;
    if (edges == RAMAN_DENOISE_EDGES_EXACT) {
      Vector plain(spectra.size());
      // In this older call the output comes before the options, the reverse of the order in the
      // calls with figures.
      ASSERT_EQ(raman_denoise_any_length_batch(spectra.data(), axis.data(), kN, kCount, plain.data(), &options,
                                               nullptr),
                RAMAN_DENOISE_OK);
      EXPECT_TRUE(same_bits(plain, figured));
    }
  }
}

// The lone call with the batches' options is the lone call with arguments,
// and a batch of one spectrum.
TEST(AnyLengthBatchWithReport, OptionsOfTheLoneCallAreTheBatchs) {
  // Compares three routes to the same result: separate arguments, an options record, and a batch
  // with a count of 1. Output, mask and quality must all agree.
  const Vector spectra = scene_of_spectra();
  const Vector x = spectrum_of(spectra, 1);
  const Vector axis = axes::uneven(kN, true);
  for (const int despike : {RAMAN_DENOISE_DESPIKE_OFF, RAMAN_DENOISE_DESPIKE_ALONE}) {
    for (const int edges : {RAMAN_DENOISE_EDGES_EXACT, RAMAN_DENOISE_EDGES_MIRRORED}) {
      SCOPED_TRACE("despike " + std::to_string(despike) + ", edges " + std::to_string(edges));
      // Three threads are requested even though there is one spectrum, so the thread setting must
      // not change the result by any route.
      auto options = options_of(despike, 0, edges, 3);
      // An explicit band instead of 0 shows that the field reaches the despiking by each route. It
      // has to be at least 2 to be accepted.
      options.narrowest_band = 2.5;
      Vector with_arguments(kN), with_options(kN), batch_of_one(kN);
      Mask mask_arguments(kN), mask_options(kN), mask_batch(kN);
      // Left uninitialised. same_record reads all their bytes, so the comparison depends on the
      // calls filling the whole record.
      raman_denoise_quality q_arguments, q_options, q_batch;
      ASSERT_EQ(raman_denoise_any_length_with_quality(x.data(), axis.data(), kN, edges, despike, 2.5,
                                                      with_arguments.data(), mask_arguments.data(), &q_arguments),
                RAMAN_DENOISE_OK);
      ASSERT_EQ(raman_denoise_any_length_with_options(x.data(), axis.data(), kN, &options, with_options.data(),
                                                      mask_options.data(), &q_options),
                RAMAN_DENOISE_OK);
      ASSERT_EQ(raman_denoise_any_length_batch_with_quality(x.data(), axis.data(), kN, 1, &options,
                                                            batch_of_one.data(), &q_batch, mask_batch.data(), nullptr),
                RAMAN_DENOISE_OK);
      EXPECT_TRUE(same_bits(with_options, with_arguments));
      EXPECT_TRUE(same_bits(batch_of_one, with_arguments));
      EXPECT_EQ(mask_options, mask_arguments);
      EXPECT_EQ(mask_batch, mask_arguments);
      EXPECT_TRUE(same_record(q_options, q_arguments));
      EXPECT_TRUE(same_record(q_batch, q_arguments));
    }
  }
  // NULL options: no despiking, exact edges; a scene is no lone spectrum.
  Vector plain(kN), defaulted(kN);
  ASSERT_EQ(raman_denoise_any_length(x.data(), nullptr, kN, plain.data()), RAMAN_DENOISE_OK);
  ASSERT_EQ(raman_denoise_any_length_with_options(x.data(), nullptr, kN, nullptr, defaulted.data(), nullptr, nullptr),
            RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(defaulted, plain));
  // Sequence despiking works across several spectra, so the lone call must refuse it although the
  // batch functions accept the same options.
  const auto scene = options_of(RAMAN_DENOISE_DESPIKE_SEQUENCE, 0, 0, 0);
  EXPECT_EQ(raman_denoise_any_length_with_options(x.data(), nullptr, kN, &scene, defaulted.data(), nullptr, nullptr),
            RAMAN_DENOISE_ERROR_BAD_ARGUMENT);
}

// Progress that asks to stop at its first call.
int stop_at_once(int64_t, int64_t, void *) { return 1; }

TEST(AnyLengthBatchWithReport, CancelledBatchKeepsAFinishedPrefix) {
  const Vector spectra = scene_of_spectra();
  for (const int despike : {RAMAN_DENOISE_DESPIKE_ALONE, RAMAN_DENOISE_DESPIKE_SEQUENCE}) {
    auto options = options_of(despike, 0, RAMAN_DENOISE_EDGES_EXACT, 1);
    // The reference run has to come before progress is set, since the same options are used for
    // both and the callback would cancel this run too.
    const Figures whole = batch(spectra, nullptr, options, false);
    options.progress = stop_at_once;
    Vector out(spectra.size(), kUnwritten);
    std::vector<raman_denoise_report> reports(kCount);
    // Starts outside the valid range, so the check for at least 0 also proves that the call stored
    // a count.
    int64_t finished = -1;
    EXPECT_EQ(raman_denoise_any_length_batch_with_report(spectra.data(), nullptr, kN, kCount, &options, out.data(),
                                                         reports.data(), nullptr, &finished),
              RAMAN_DENOISE_ERROR_CANCELLED)
        << despike;
    ASSERT_GE(finished, 0);
    // Strictly less, as a batch that finished everything would not be a cancelled one. Zero is
    // allowed.
    ASSERT_LT(finished, kCount);
    EXPECT_TRUE(same_bits(out.data(), whole.out.data(), static_cast<std::size_t>(finished * kN)));
    // Nothing past the prefix may be touched. With finished = 2, the first 2048 values equal the
    // full run and the remaining 3072 still hold kUnwritten.
    EXPECT_TRUE(same_bits(Vector(out.begin() + finished * kN, out.end()),
                          Vector(out.size() - static_cast<std::size_t>(finished * kN), kUnwritten)));
    // Only reports inside the prefix are compared; the test requires nothing of the later ones.
    for (int64_t k = 0; k < finished; ++k) EXPECT_TRUE(same_record(reports[k], whole.reports[k]));
  }
}

TEST(AnyLengthBatchWithReport, RefusesBadArgumentsInOrderWritingNothing) {
  const Vector spectra = scene_of_spectra();
  Vector bad_axis = axes::uneven(kN);
  // Two equal neighbours make the axis invalid without making it non-finite.
  bad_axis[5] = bad_axis[4];
  struct Case {
    const char *name;
    bool null_out;
    int64_t n, count;
    const Vector *axis;
    int threads, despike;
    int64_t map_width;
    double band;
    int edges;
    int status;
  };
  // The first five cases carry two faults each, and the status shows which is checked first. With
  // n = 63 and count = -1, for example, the length wins. The last case multiplies INT64_MAX / 4 by
  // 1024, which overflows int64_t, so it must be refused before that product is used.
  const Case cases[] = {
      {"null out before a short length", true, 10, kCount, nullptr, 0, 0, 0, 0.0, 0, RAMAN_DENOISE_ERROR_NULL_POINTER},
      {"short length before a bad count", false, 63, -1, nullptr, 0, 0, 0, 0.0, 0, RAMAN_DENOISE_ERROR_TOO_SHORT},
      {"axis before a bad count", false, kN, -1, &bad_axis, 0, 0, 0, 0.0, 0, RAMAN_DENOISE_ERROR_AXIS_REPEATED},
      {"bad count before bad threads", false, kN, -1, nullptr, -1, 0, 0, 0.0, 0, RAMAN_DENOISE_ERROR_BAD_COUNT},
      {"bad threads before a bad mode", false, kN, kCount, nullptr, -1, 9, 0, 0.0, 0, RAMAN_DENOISE_ERROR_BAD_THREADS},
      {"despiking mode not one", false, kN, kCount, nullptr, 0, 9, 0, 0.0, 0, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"band below 2", false, kN, kCount, nullptr, 0, RAMAN_DENOISE_DESPIKE_ALONE, 0, 1.5, 0,
       RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"map without a width", false, kN, kCount, nullptr, 0, RAMAN_DENOISE_DESPIKE_MAP, 0, 0.0, 0,
       RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"edges not a rule", false, kN, kCount, nullptr, 0, 0, 0, 0.0, 7, RAMAN_DENOISE_ERROR_BAD_ARGUMENT},
      {"more values than addressable", false, kN, INT64_MAX / 4, nullptr, 0, 0, 0, 0.0, 0,
       RAMAN_DENOISE_ERROR_TOO_LONG},
  };
  for (const Case &c : cases) {
    Vector out(spectra.size(), kUnwritten);
    Mask masks(spectra.size(), 9);
    std::vector<raman_denoise_report> reports(kCount);
    // A byte pattern unlike zeros, so that a call which merely cleared the reports before refusing
    // would be noticed.
    std::memset(reports.data(), 0x5a, sizeof(raman_denoise_report) * kCount);
    const std::vector<raman_denoise_report> untouched = reports;
    auto options = options_of(c.despike, c.map_width, c.edges, c.threads);
    options.narrowest_band = c.band;
    int64_t finished = -1;
    EXPECT_EQ(raman_denoise_any_length_batch_with_report(spectra.data(), c.axis ? c.axis->data() : nullptr, c.n,
                                                         c.count, &options, c.null_out ? nullptr : out.data(),
                                                         reports.data(), masks.data(), &finished),
              c.status)
        << c.name;
    // The finished count is the one output that a refused call does write: it goes from -1 to 0.
    EXPECT_EQ(finished, 0) << c.name;
    EXPECT_TRUE(same_bits(out, Vector(spectra.size(), kUnwritten))) << c.name;
    EXPECT_EQ(masks, Mask(spectra.size(), 9)) << c.name;
    EXPECT_EQ(std::memcmp(reports.data(), untouched.data(), sizeof(raman_denoise_report) * kCount), 0) << c.name;
  }
  // An empty batch checks the axis, and succeeds without writing.
  Vector out(1, kUnwritten);
  // A count of 0 leaves nothing to denoise, yet the repeated axis value is still reported.
  EXPECT_EQ(raman_denoise_any_length_batch_with_report(spectra.data(), bad_axis.data(), kN, 0, nullptr, out.data(),
                                                       nullptr, nullptr, nullptr),
            RAMAN_DENOISE_ERROR_AXIS_REPEATED);
  EXPECT_EQ(raman_denoise_any_length_batch_with_report(spectra.data(), nullptr, kN, 0, nullptr, out.data(), nullptr,
                                                       nullptr, nullptr),
            RAMAN_DENOISE_OK);
  EXPECT_TRUE(same_bits(out, Vector(1, kUnwritten)));
}

}  // namespace

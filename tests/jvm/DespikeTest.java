import static checks.Checks.*;

import com.zelvan.quorrin.math.DespikeResult;
import com.zelvan.quorrin.math.NarrowestBand;
import com.zelvan.quorrin.math.QualityReport;
import com.zelvan.quorrin.math.QualityResult;
import com.zelvan.quorrin.math.SmoothResult;
import com.zelvan.quorrin.math.SpectrumQuality;
import com.zelvan.quorrin.math.WaveletSmoothJni;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Exercises despike and smoothWithReport on a real JVM.
 *
 * <p>Usage: {@code DespikeTest EXPECTED_FILE} checks the results against
 * raman_denoise_despike, raman_denoise_with_report and
 * raman_denoise_any_length_with_quality computed from C, the argument checks,
 * the result objects' immutability and concurrent calls.
 */
public final class DespikeTest {

  private record DespikeCase(double[] spectrum, double band, double[] despiked, boolean[] mask,
      long spikes) {}

  private record ReportCase(double[] spectrum, boolean despike, double band, double[] denoised,
      boolean[] mask, double[] figures, long[] counts) {}

  private static boolean[] flags(ByteBuffer bytes, int n) {
    boolean[] values = new boolean[n];
    for (int i = 0; i < n; i++) values[i] = bytes.get() != 0;
    return values;
  }

  private static long[] longs(ByteBuffer bytes, int n) {
    long[] values = new long[n];
    for (int i = 0; i < n; i++) values[i] = bytes.getLong();
    return values;
  }

  private record AnyLengthCase(double[] spectrum, double[] axis, boolean despike, double band,
      double[] denoised, boolean[] mask, double[] figures, long[] counts) {}

  private static List<DespikeCase> despikeCases;
  private static List<ReportCase> reportCases;
  private static List<AnyLengthCase> anyLengthCases;

  private static void load(Path file) throws IOException {
    ByteBuffer bytes = ByteBuffer.wrap(Files.readAllBytes(file)).order(ByteOrder.LITTLE_ENDIAN);
    despikeCases = new ArrayList<>();
    for (int k = bytes.getInt(); k > 0; k--) {
      int n = bytes.getInt();
      double band = bytes.getDouble();
      despikeCases.add(new DespikeCase(doubles(bytes, n), band, doubles(bytes, n), flags(bytes, n),
          bytes.getLong()));
    }
    reportCases = new ArrayList<>();
    int n = WaveletSmoothJni.SAMPLES;
    for (int k = bytes.getInt(); k > 0; k--) {
      boolean despike = bytes.getInt() != 0;
      double band = bytes.getDouble();
      reportCases.add(new ReportCase(doubles(bytes, n), despike, band, doubles(bytes, n),
          flags(bytes, n), doubles(bytes, 4), longs(bytes, 4)));
    }
    anyLengthCases = new ArrayList<>();
    for (int k = bytes.getInt(); k > 0; k--) {
      int length = bytes.getInt();
      boolean hasAxis = bytes.getInt() != 0;
      boolean despike = bytes.getInt() != 0;
      double band = bytes.getDouble();
      double[] spectrum = doubles(bytes, length);
      double[] axis = hasAxis ? doubles(bytes, length) : null;
      anyLengthCases.add(new AnyLengthCase(spectrum, axis, despike, band, doubles(bytes, length),
          flags(bytes, length), doubles(bytes, 8), longs(bytes, 5)));
    }
  }

  private static boolean sameReport(QualityReport r, ReportCase c) {
    return sameBits(new double[] {r.noiseSigma(), r.peakSnrBefore(), r.outputNoiseSigma(),
        r.peakSnrAfter()}, c.figures())
        && r.spikesRemoved() == c.counts()[0] && r.negativeSamples() == c.counts()[1]
        && r.peakWeightSafeguard() == (c.counts()[2] != 0) && r.hasNaN() == (c.counts()[3] != 0);
  }

  private static boolean sameQuality(SpectrumQuality q, AnyLengthCase c) {
    return sameBits(new double[] {q.noiseSigma(), q.noiseCorrelation(), q.peakHeight(),
        q.peakSnrBefore(), q.removedSigma(), q.removedToNoise(), q.distortion(), q.narrowestBand()},
        c.figures())
        && q.spikesRemoved() == c.counts()[0] && q.negativeSamples() == c.counts()[1]
        && q.peakWeightSafeguard() == (c.counts()[2] != 0) && q.hasNaN() == (c.counts()[3] != 0)
        && q.distortionWarning() == (c.counts()[4] != 0);
  }

  private static void anyLengthMatchesNative() {
    for (AnyLengthCase c : anyLengthCases) {
      String what = "smoothAnyLengthWithReport, " + c.spectrum().length + " samples"
          + (c.axis() == null ? "" : " on an axis") + ", despike " + c.despike() + ", band " + c.band();
      double[] spectrum = c.spectrum().clone();
      double[] axis = c.axis() == null ? null : c.axis().clone();
      QualityResult r = WaveletSmoothJni.smoothAnyLengthWithReport(spectrum, axis, c.despike(), c.band());
      check(sameBits(r.spectrum(), c.denoised()), what + ": result equals the C bits");
      check(Arrays.equals(r.spikeMask(), c.mask()), what + ": mask equals C's");
      check(sameQuality(r.quality(), c), what + ": figures equal C's: " + r.quality());
      check(sameBits(spectrum, c.spectrum()) && (axis == null || sameBits(axis, c.axis())),
          what + ": arguments unchanged");
      if (!c.despike()) {
        check(sameBits(r.spectrum(), WaveletSmoothJni.smoothAnyLength(spectrum, axis)),
            what + ": equals smoothAnyLength()");
      }
    }
    check(anyLengthCases.stream().anyMatch(c -> c.counts()[0] > 0), "an any-length fixture has spikes");
    AnyLengthCase c = anyLengthCases.get(0);
    QualityResult r = WaveletSmoothJni.smoothAnyLengthWithReport(c.spectrum(), c.axis(), true, c.band());
    r.spectrum()[0] = -1.0;
    r.spikeMask()[0] = !r.spikeMask()[0];
    check(sameBits(r.spectrum(), c.denoised()) && Arrays.equals(r.spikeMask(), c.mask()),
        "QualityResult hands out copies");
    SpectrumQuality again =
        WaveletSmoothJni.smoothAnyLengthWithReport(c.spectrum(), c.axis(), true, c.band()).quality();
    check(again.equals(r.quality()) && again.hashCode() == r.quality().hashCode(),
        "equal figures are equal and hash alike");
  }

  /**
   * narrowestBand keeps what smoothAnyLengthWithReport despikes with for
   * band 0 (its figures name the band kept), a band found lies in the
   * spectrum, and bad input is refused.
   */
  private static void narrowestBandMatchesNative() {
    boolean found = false;
    for (AnyLengthCase c : anyLengthCases) {
      if (c.axis() != null || !c.despike() || c.band() != 0.0) continue;
      double[] spectrum = c.spectrum().clone();
      NarrowestBand band = WaveletSmoothJni.narrowestBand(spectrum);
      String what = "narrowestBand of " + spectrum.length + " samples: " + band;
      check(band.kept() == c.figures()[7], what + ": the band despiking keeps, " + c.figures()[7]);
      check(band.at() == -1 ? band.width() == 0.0 : band.at() >= 0 && band.at() < spectrum.length && band.width() > 0.0,
          what + ": a band found lies in the spectrum, none has width 0");
      check(sameBits(spectrum, c.spectrum()), what + ": input unchanged");
      found = found || band.at() >= 0;
    }
    check(found, "a fixture holds a band found with confidence");
    expectThrows(NullPointerException.class, () -> WaveletSmoothJni.narrowestBand(null), "narrowestBand(null)",
        "spectrum is null");
    expectThrows(IllegalArgumentException.class, () -> WaveletSmoothJni.narrowestBand(new double[8]),
        "narrowestBand of 8 samples", "at least 9", "got 8");
  }

  private static void anyLengthRejectsBadInput() {
    double[] spectrum = anyLengthCases.get(0).spectrum().clone();
    expectThrows(NullPointerException.class,
        () -> WaveletSmoothJni.smoothAnyLengthWithReport(null, null, true, 0.0),
        "smoothAnyLengthWithReport(null)", "spectrum is null");
    expectThrows(IllegalArgumentException.class,
        () -> WaveletSmoothJni.smoothAnyLengthWithReport(new double[63], null, true, 0.0),
        "smoothAnyLengthWithReport of 63 samples", "at least 64", "got 63");
    expectThrows(IllegalArgumentException.class,
        () -> WaveletSmoothJni.smoothAnyLengthWithReport(spectrum, new double[10], true, 0.0),
        "axis of another length", "one value per sample", "got 10");
    double[] repeated = new double[spectrum.length];
    for (int i = 0; i < repeated.length; i++) repeated[i] = i;
    repeated[7] = repeated[6];
    expectThrows(IllegalArgumentException.class,
        () -> WaveletSmoothJni.smoothAnyLengthWithReport(spectrum, repeated, true, 1.5),
        "repeated axis value, checked before the band", "axis[7] repeats axis[6]");
    for (double band : new double[] {1.5, -3.0, Double.POSITIVE_INFINITY, Double.NaN}) {
      expectThrows(IllegalArgumentException.class,
          () -> WaveletSmoothJni.smoothAnyLengthWithReport(spectrum, null, true, band),
          "smoothAnyLengthWithReport, band " + band, "narrowestBand", "got " + band);
    }
    check(WaveletSmoothJni.smoothAnyLengthWithReport(spectrum, null, false, 1.5) != null,
        "smoothAnyLengthWithReport: without despiking the band is not looked at");
    check(sameBits(spectrum, anyLengthCases.get(0).spectrum()), "refused calls leave the input unchanged");
  }

  private static void matchesNative() {
    for (DespikeCase c : despikeCases) {
      String what = "despike " + c.spectrum().length + " samples, band " + c.band();
      double[] spectrum = c.spectrum().clone();
      DespikeResult r = WaveletSmoothJni.despike(spectrum, c.band());
      check(sameBits(r.spectrum(), c.despiked()), what + ": spectrum equals the C bits");
      check(Arrays.equals(r.mask(), c.mask()), what + ": mask equals C's");
      check(r.spikes() == c.spikes(), what + ": spike count equals C's");
      check(sameBits(spectrum, c.spectrum()), what + ": input unchanged");
      if (c.band() == 0.0) {
        check(sameBits(WaveletSmoothJni.despike(spectrum).spectrum(), c.despiked()),
            what + ": the one-argument form is band 0");
      }
    }
    check(despikeCases.get(0).spikes() > 0, "the fixture has spikes");
    for (ReportCase c : reportCases) {
      String what = "smoothWithReport, despike " + c.despike() + ", band " + c.band()
          + ", safeguard " + c.counts()[2];
      double[] spectrum = c.spectrum().clone();
      SmoothResult r = WaveletSmoothJni.smoothWithReport(spectrum, c.despike(), c.band());
      check(sameBits(r.spectrum(), c.denoised()), what + ": result equals the C bits");
      check(Arrays.equals(r.spikeMask(), c.mask()), what + ": mask equals C's");
      check(sameReport(r.report(), c), what + ": report equals C's: " + r.report());
      check(sameBits(spectrum, c.spectrum()), what + ": input unchanged");
      if (!c.despike()) {
        check(sameBits(r.spectrum(), WaveletSmoothJni.smooth(spectrum.clone())),
            what + ": equals smooth()");
      }
      if (c.band() == 0.0) {
        check(r.report().equals(WaveletSmoothJni.smoothWithReport(spectrum, c.despike()).report()),
            what + ": the two-argument form is band 0");
      }
    }
    check(reportCases.stream().anyMatch(c -> c.counts()[2] == 1), "a fixture uses the safeguard");
  }

  private static void resultsAreImmutable() {
    DespikeCase c = despikeCases.get(0);
    DespikeResult despiked = WaveletSmoothJni.despike(c.spectrum());
    despiked.spectrum()[0] = -1.0;
    despiked.mask()[0] = true;
    check(sameBits(despiked.spectrum(), c.despiked()) && Arrays.equals(despiked.mask(), c.mask()),
        "DespikeResult hands out copies");
    ReportCase r = reportCases.get(0);
    SmoothResult smoothed = WaveletSmoothJni.smoothWithReport(r.spectrum(), true);
    smoothed.spectrum()[0] = -1.0;
    smoothed.spikeMask()[0] = !smoothed.spikeMask()[0];
    check(sameBits(smoothed.spectrum(), r.denoised()) && Arrays.equals(smoothed.spikeMask(), r.mask()),
        "SmoothResult hands out copies");
    QualityReport again = WaveletSmoothJni.smoothWithReport(r.spectrum(), true).report();
    check(again.equals(smoothed.report()) && again.hashCode() == smoothed.report().hashCode(),
        "equal reports are equal and hash alike");
  }

  private static void rejectsBadInput() {
    expectThrows(NullPointerException.class, () -> WaveletSmoothJni.despike(null), "despike(null)",
        "spectrum is null");
    expectThrows(NullPointerException.class, () -> WaveletSmoothJni.smoothWithReport(null, true),
        "smoothWithReport(null)", "spectrum is null");
    for (int n : new int[] {0, 1, 8}) {
      expectThrows(IllegalArgumentException.class, () -> WaveletSmoothJni.despike(new double[n]),
          "despike of " + n + " samples", "at least 9", "got " + n);
    }
    double[] spectrum = reportCases.get(0).spectrum().clone();
    for (double band : new double[] {1.5, -3.0, Double.POSITIVE_INFINITY, Double.NaN}) {
      String shown = String.valueOf(band);
      expectThrows(IllegalArgumentException.class, () -> WaveletSmoothJni.despike(spectrum, band),
          "despike, band " + band, "narrowestBand", "got " + shown);
      expectThrows(IllegalArgumentException.class,
          () -> WaveletSmoothJni.smoothWithReport(spectrum, true, band),
          "smoothWithReport, band " + band, "narrowestBand", "got " + shown);
    }
    check(WaveletSmoothJni.smoothWithReport(spectrum, false, 1.5) != null,
        "without despiking the band is not looked at");
    for (int n : new int[] {0, 1500, 1502}) {
      expectThrows(IllegalArgumentException.class,
          () -> WaveletSmoothJni.smoothWithReport(new double[n], false),
          "smoothWithReport of " + n + " samples", "1501", "got " + n);
    }
    check(sameBits(spectrum, reportCases.get(0).spectrum()), "refused calls leave the input unchanged");
  }

  private static void concurrentCallsMatchLoneCalls() throws Exception {
    final int threads = 8;
    final int callsPerThread = 6;
    sameOnEveryThread(threads, callsPerThread, (thread, call) -> {
      ReportCase r = reportCases.get((thread + call) % reportCases.size());
      SmoothResult s = WaveletSmoothJni.smoothWithReport(r.spectrum(), r.despike(), r.band());
      DespikeCase d = despikeCases.get((thread + call) % despikeCases.size());
      AnyLengthCase a = anyLengthCases.get((thread + call) % anyLengthCases.size());
      QualityResult q = WaveletSmoothJni.smoothAnyLengthWithReport(a.spectrum(), a.axis(), a.despike(), a.band());
      return sameBits(s.spectrum(), r.denoised()) && sameReport(s.report(), r)
          && sameBits(WaveletSmoothJni.despike(d.spectrum(), d.band()).spectrum(), d.despiked())
          && sameBits(q.spectrum(), a.denoised()) && sameQuality(q.quality(), a);
    });
  }

  public static void main(String[] args) throws Exception {
    load(Path.of(args[0]));
    matchesNative();
    anyLengthMatchesNative();
    resultsAreImmutable();
    rejectsBadInput();
    anyLengthRejectsBadInput();
    narrowestBandMatchesNative();
    concurrentCallsMatchLoneCalls();
    finish("despiking jvm checks");
  }
}

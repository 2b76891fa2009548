import com.zelvan.quorrin.math.DespikeResult;
import com.zelvan.quorrin.math.QualityReport;
import com.zelvan.quorrin.math.SmoothResult;
import com.zelvan.quorrin.math.WaveletSmoothJni;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

/**
 * Exercises despike and smoothWithReport on a real JVM.
 *
 * <p>Usage: {@code DespikeTest EXPECTED_FILE} checks the results against
 * raman_denoise_despike and raman_denoise_with_report computed from C, the
 * argument checks, the result objects' immutability and concurrent calls.
 */
public final class DespikeTest {
  private static int passed;
  private static final List<String> failures = new ArrayList<>();

  private record DespikeCase(double[] spectrum, double band, double[] despiked, boolean[] mask,
      long spikes) {}

  private record ReportCase(double[] spectrum, boolean despike, double band, double[] denoised,
      boolean[] mask, double[] figures, long[] counts) {}

  private static void check(boolean condition, String what) {
    if (condition) {
      passed++;
    } else {
      failures.add(what);
      System.out.println("FAILED: " + what);
    }
  }

  private static boolean sameBits(double[] a, double[] b) {
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (Double.doubleToRawLongBits(a[i]) != Double.doubleToRawLongBits(b[i])) return false;
    }
    return true;
  }

  private static double[] doubles(ByteBuffer bytes, int n) {
    double[] values = new double[n];
    for (int i = 0; i < n; i++) values[i] = bytes.getDouble();
    return values;
  }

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

  private static List<DespikeCase> despikeCases;
  private static List<ReportCase> reportCases;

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
  }

  private static boolean sameReport(QualityReport r, ReportCase c) {
    return sameBits(new double[] {r.noiseSigma(), r.peakSnrBefore(), r.outputNoiseSigma(),
        r.peakSnrAfter()}, c.figures())
        && r.spikesRemoved() == c.counts()[0] && r.negativeSamples() == c.counts()[1]
        && r.peakWeightSafeguard() == (c.counts()[2] != 0) && r.hasNaN() == (c.counts()[3] != 0);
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

  private interface Call {
    void run();
  }

  private static void expectThrow(Class<? extends RuntimeException> type, Call call, String what,
      String... words) {
    try {
      call.run();
      check(false, what + ": throws " + type.getSimpleName());
    } catch (RuntimeException e) {
      String message = String.valueOf(e.getMessage());
      check(type.isInstance(e) && Arrays.stream(words).allMatch(message::contains),
          what + ": " + e.getClass().getSimpleName() + " naming the problem: " + message);
    }
  }

  private static void rejectsBadInput() {
    expectThrow(NullPointerException.class, () -> WaveletSmoothJni.despike(null), "despike(null)",
        "spectrum is null");
    expectThrow(NullPointerException.class, () -> WaveletSmoothJni.smoothWithReport(null, true),
        "smoothWithReport(null)", "spectrum is null");
    for (int n : new int[] {0, 1, 8}) {
      expectThrow(IllegalArgumentException.class, () -> WaveletSmoothJni.despike(new double[n]),
          "despike of " + n + " samples", "at least 9", "got " + n);
    }
    double[] spectrum = reportCases.get(0).spectrum().clone();
    for (double band : new double[] {1.5, -3.0, Double.POSITIVE_INFINITY, Double.NaN}) {
      String shown = String.valueOf(band);
      expectThrow(IllegalArgumentException.class, () -> WaveletSmoothJni.despike(spectrum, band),
          "despike, band " + band, "narrowestBand", "got " + shown);
      expectThrow(IllegalArgumentException.class,
          () -> WaveletSmoothJni.smoothWithReport(spectrum, true, band),
          "smoothWithReport, band " + band, "narrowestBand", "got " + shown);
    }
    check(WaveletSmoothJni.smoothWithReport(spectrum, false, 1.5) != null,
        "without despiking the band is not looked at");
    for (int n : new int[] {0, 1500, 1502}) {
      expectThrow(IllegalArgumentException.class,
          () -> WaveletSmoothJni.smoothWithReport(new double[n], false),
          "smoothWithReport of " + n + " samples", "1501", "got " + n);
    }
    check(sameBits(spectrum, reportCases.get(0).spectrum()), "refused calls leave the input unchanged");
  }

  private static void concurrentCallsMatchLoneCalls() throws Exception {
    final int threads = 8;
    final int callsPerThread = 6;
    ExecutorService pool = Executors.newFixedThreadPool(threads);
    List<Future<Integer>> mismatches = new ArrayList<>();
    for (int t = 0; t < threads; t++) {
      final int thread = t;
      mismatches.add(pool.submit(() -> {
        int wrong = 0;
        for (int call = 0; call < callsPerThread; call++) {
          ReportCase r = reportCases.get((thread + call) % reportCases.size());
          SmoothResult s = WaveletSmoothJni.smoothWithReport(r.spectrum(), r.despike(), r.band());
          if (!sameBits(s.spectrum(), r.denoised()) || !sameReport(s.report(), r)) wrong++;
          DespikeCase d = despikeCases.get((thread + call) % despikeCases.size());
          if (!sameBits(WaveletSmoothJni.despike(d.spectrum(), d.band()).spectrum(), d.despiked())) wrong++;
        }
        return wrong;
      }));
    }
    int wrong = 0;
    for (Future<Integer> f : mismatches) wrong += f.get();
    pool.shutdown();
    check(wrong == 0, threads + " threads x " + callsPerThread + " calls: " + wrong + " differ");
  }

  public static void main(String[] args) throws Exception {
    load(Path.of(args[0]));
    matchesNative();
    resultsAreImmutable();
    rejectsBadInput();
    concurrentCallsMatchLoneCalls();
    System.out.println("despiking jvm checks: " + passed + " ok, " + failures.size() + " failing");
    System.exit(failures.isEmpty() ? 0 : 1);
  }
}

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
 * Exercises the two native methods on a real JVM.
 *
 * <p>Usage: {@code JniTest EXPECTED_FILE} runs the main checks against the
 * results that raman_denoise computed from C; {@code JniTest --out-of-memory}
 * runs in a small heap and checks the behaviour when the result array cannot
 * be created.
 */
public final class JniTest {
  private static final int SAMPLES = 1501;
  private static int passed;
  private static final List<String> failures = new ArrayList<>();

  private record Case(double[] input, double[] output, double[] intermediate) {}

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

  private static List<Case> load(Path file) throws IOException {
    ByteBuffer bytes = ByteBuffer.wrap(Files.readAllBytes(file)).order(ByteOrder.LITTLE_ENDIAN);
    int count = bytes.getInt();
    List<Case> cases = new ArrayList<>();
    for (int k = 0; k < count; k++) {
      double[][] parts = new double[3][SAMPLES];
      for (double[] part : parts) {
        for (int i = 0; i < SAMPLES; i++) part[i] = bytes.getDouble();
      }
      cases.add(new Case(parts[0], parts[1], parts[2]));
    }
    return cases;
  }

  private static void greeting() {
    String text = com.talvex.project.Algorithm.WaveletSmoothJni.stringFromJNI();
    check("Hello from JNI !  Compiled with ABI ".equals(text), "greeting text");
    check(text.length() == 36, "greeting has 36 characters");
    check(text.equals(com.talvex.project.Algorithm.WaveletSmoothJni.stringFromJNI()),
        "greeting repeats");
  }

  private static void matchesNative(List<Case> cases) {
    for (int k = 0; k < cases.size(); k++) {
      Case c = cases.get(k);
      double[] spectrum = c.input().clone();
      double[] result = com.zelvan.quorrin.math.WaveletSmoothJni.smooth(spectrum);
      check(sameBits(result, c.output()), "spectrum " + k + ": result equals raman_denoise bits");
      check(sameBits(spectrum, c.intermediate()),
          "spectrum " + k + ": input array holds the intermediate");
    }
    double[] withNaN = cases.get(0).input().clone();
    withNaN[700] = Double.NaN;
    double[] result = com.zelvan.quorrin.math.WaveletSmoothJni.smooth(withNaN);
    check(result.length == SAMPLES && Arrays.stream(result).allMatch(Double::isNaN),
        "NaN input gives 1501 NaN");
    check(Arrays.stream(withNaN).allMatch(Double::isNaN), "NaN input leaves NaN in the input");
  }

  private static void rejectsBadInput() {
    try {
      com.zelvan.quorrin.math.WaveletSmoothJni.smooth(null);
      check(false, "null array throws NullPointerException");
    } catch (NullPointerException expected) {
      check(true, "null array throws NullPointerException");
    }
    for (int length : new int[] {0, 1, 1500, 1502, 4096}) {
      double[] spectrum = new double[length];
      for (int i = 0; i < length; i++) spectrum[i] = 1.0 + i;
      double[] before = spectrum.clone();
      try {
        com.zelvan.quorrin.math.WaveletSmoothJni.smooth(spectrum);
        check(false, "length " + length + " throws IllegalArgumentException");
      } catch (IllegalArgumentException e) {
        String message = String.valueOf(e.getMessage());
        check(message.contains("1501") && message.contains(Integer.toString(length)),
            "length " + length + ": message names both lengths: " + message);
      }
      check(sameBits(spectrum, before), "length " + length + ": array left unchanged");
    }
  }

  private static void concurrentCallsMatchLoneCalls(List<Case> cases) throws Exception {
    final int threads = 8;
    final int callsPerThread = 50;
    ExecutorService pool = Executors.newFixedThreadPool(threads);
    List<Future<Integer>> mismatches = new ArrayList<>();
    for (int t = 0; t < threads; t++) {
      final int thread = t;
      mismatches.add(pool.submit(() -> {
        int wrong = 0;
        for (int call = 0; call < callsPerThread; call++) {
          Case c = cases.get((thread + call) % cases.size());
          double[] spectrum = c.input().clone();
          double[] result = com.zelvan.quorrin.math.WaveletSmoothJni.smooth(spectrum);
          if (!sameBits(result, c.output()) || !sameBits(spectrum, c.intermediate())) wrong++;
        }
        return wrong;
      }));
    }
    int wrong = 0;
    for (Future<Integer> f : mismatches) wrong += f.get();
    pool.shutdown();
    check(wrong == 0, threads + " threads x " + callsPerThread + " calls: " + wrong + " differ");
  }

  // Fills the heap, then asks for a result array that cannot be created.
  private static void outOfMemory() {
    double[] spectrum = new double[SAMPLES];
    for (int i = 0; i < SAMPLES; i++) spectrum[i] = 1.0 + (i % 7);
    double[] before = spectrum.clone();
    List<Object> hoard = new ArrayList<>();
    boolean sawError = false;
    try {
      for (int size = 1 << 20; size >= 1; ) {
        try {
          hoard.add(new long[size]);
        } catch (OutOfMemoryError full) {
          size /= 2;
        }
      }
      try {
        com.zelvan.quorrin.math.WaveletSmoothJni.smooth(spectrum);
      } catch (OutOfMemoryError expected) {
        sawError = true;
      }
    } finally {
      hoard.clear();
    }
    check(sawError, "full heap: smooth throws OutOfMemoryError");
    check(sameBits(spectrum, before), "full heap: input left unchanged");
  }

  public static void main(String[] args) throws Exception {
    if (args.length == 1 && args[0].equals("--out-of-memory")) {
      outOfMemory();
    } else {
      List<Case> cases = load(Path.of(args[0]));
      greeting();
      matchesNative(cases);
      rejectsBadInput();
      concurrentCallsMatchLoneCalls(cases);
    }
    System.out.println("jvm checks: " + passed + " ok, " + failures.size() + " failing");
    System.exit(failures.isEmpty() ? 0 : 1);
  }
}

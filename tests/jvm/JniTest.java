import static checks.Checks.*;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Exercises the native methods on a real JVM.
 *
 * <p>Usage: {@code JniTest EXPECTED_FILE} runs the main checks against the
 * results that raman_denoise computed from C; {@code JniTest --out-of-memory}
 * runs in a small heap and checks the behaviour when the result array cannot
 * be created.
 */
public final class JniTest {
  private static final int SAMPLES = 1501;

  private record Case(double[] input, double[] output, double[] intermediate) {}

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
    sameOnEveryThread(threads, callsPerThread, (thread, call) -> {
      Case c = cases.get((thread + call) % cases.size());
      double[] spectrum = c.input().clone();
      double[] result = com.zelvan.quorrin.math.WaveletSmoothJni.smooth(spectrum);
      return sameBits(result, c.output()) && sameBits(spectrum, c.intermediate());
    });
  }

  private static double[] flatInputs(List<Case> cases) {
    double[] flat = new double[cases.size() * SAMPLES];
    for (int k = 0; k < cases.size(); k++) {
      System.arraycopy(cases.get(k).input(), 0, flat, k * SAMPLES, SAMPLES);
    }
    return flat;
  }

  private static boolean flatMatches(double[] results, List<Case> cases) {
    if (results == null || results.length != cases.size() * SAMPLES) return false;
    for (int k = 0; k < cases.size(); k++) {
      double[] one = Arrays.copyOfRange(results, k * SAMPLES, (k + 1) * SAMPLES);
      if (!sameBits(one, cases.get(k).output())) return false;
    }
    return true;
  }

  private static void batchMatchesNative(List<Case> cases) {
    double[] flat = flatInputs(cases);
    double[] before = flat.clone();
    for (int threads : new int[] {1, 2, 0}) {
      double[] results = com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(flat, threads);
      check(flatMatches(results, cases), "batch on " + threads + " threads equals raman_denoise bits");
      check(sameBits(flat, before), "batch on " + threads + " threads leaves its input unchanged");
    }
    check(flatMatches(com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(flat), cases),
        "batch with the default thread count");
    double[][] rows = new double[cases.size()][];
    for (int k = 0; k < rows.length; k++) rows[k] = cases.get(k).input().clone();
    double[][] denoised = com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(rows);
    boolean same = denoised.length == rows.length;
    for (int k = 0; same && k < rows.length; k++) {
      same = sameBits(denoised[k], cases.get(k).output()) && sameBits(rows[k], cases.get(k).input());
    }
    check(same, "double[][] batch equals raman_denoise bits and leaves its input unchanged");
    check(com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(new double[0]).length == 0,
        "empty batch gives an empty array");
    check(com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(new double[0][]).length == 0,
        "empty double[][] batch gives an empty array");
  }

  private static void batchRejectsBadInput() {
    expectThrows(NullPointerException.class,
        () -> com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch((double[]) null), "null batch");
    expectThrows(NullPointerException.class,
        () -> com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch((double[][]) null),
        "null double[][] batch");
    for (int length : new int[] {1, 1500, 1502, 3001}) {
      double[] spectra = new double[length];
      for (int i = 0; i < length; i++) spectra[i] = 2.0 + i;
      double[] before = spectra.clone();
      expectThrows(IllegalArgumentException.class,
          () -> com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(spectra),
          "batch of length " + length, "1501", Integer.toString(length));
      check(sameBits(spectra, before), "batch of length " + length + ": array left unchanged");
    }
    expectThrows(IllegalArgumentException.class,
        () -> com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(new double[SAMPLES], -1),
        "negative thread count", "-1");
    double[][] withNull = {new double[SAMPLES], null};
    expectThrows(NullPointerException.class,
        () -> com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(withNull), "null spectrum in a batch", "1");
    double[][] withShort = {new double[SAMPLES], new double[SAMPLES], new double[7]};
    expectThrows(IllegalArgumentException.class,
        () -> com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(withShort), "short spectrum in a batch",
        "2", "7", "1501");
  }

  private static void concurrentBatchesMatchLoneCalls(List<Case> cases) throws Exception {
    double[] flat = flatInputs(cases);
    // Thread t's batch runs on t workers: 0 (every CPU), 1, 2, 3.
    sameOnEveryThread(4, 1, (workers, call) -> flatMatches(
        com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(flat, workers), cases));
  }

  // A Java thread with a small stack (160 KiB, as Android apps give some of
  // theirs) calls both native methods.
  private static void smallStack(List<Case> cases) throws Exception {
    final boolean[] same = new boolean[2];
    Thread thread = new Thread(null, () -> {
      Case c = cases.get(0);
      same[0] = sameBits(com.zelvan.quorrin.math.WaveletSmoothJni.smooth(c.input().clone()), c.output());
      same[1] = flatMatches(com.zelvan.quorrin.math.WaveletSmoothJni.smoothBatch(flatInputs(cases), 1), cases);
    }, "small-stack", 160 * 1024);
    thread.start();
    thread.join();
    check(same[0], "smooth on a thread with a 160 KiB stack");
    check(same[1], "smoothBatch on a thread with a 160 KiB stack");
  }

  // Fills the heap, then asks for a result array that cannot be created.
  private static void outOfMemory() {
    double[] spectrum = new double[SAMPLES];
    for (int i = 0; i < SAMPLES; i++) spectrum[i] = 1.0 + (i % 7);
    double[] before = spectrum.clone();
    boolean sawError = throwsOutOfMemoryOnAFullHeap(
        () -> com.zelvan.quorrin.math.WaveletSmoothJni.smooth(spectrum));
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
      batchMatchesNative(cases);
      batchRejectsBadInput();
      concurrentBatchesMatchLoneCalls(cases);
      smallStack(cases);
    }
    finish("jvm checks");
  }
}

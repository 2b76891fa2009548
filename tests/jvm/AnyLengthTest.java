import static checks.Checks.*;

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
 * Exercises smoothAnyLength on a real JVM.
 *
 * <p>Usage: {@code AnyLengthTest EXPECTED_FILE} checks the results against
 * raman_denoise_any_length computed from C, the argument checks and
 * concurrent calls; {@code AnyLengthTest --out-of-memory} runs in a small
 * heap and checks the behaviour when the result array cannot be created.
 */
public final class AnyLengthTest {

  private record Case(double[] spectrum, double[] axis, double[] expected) {}

  private static List<Case> load(Path file) throws IOException {
    ByteBuffer bytes = ByteBuffer.wrap(Files.readAllBytes(file)).order(ByteOrder.LITTLE_ENDIAN);
    int count = bytes.getInt();
    List<Case> cases = new ArrayList<>();
    for (int k = 0; k < count; k++) {
      int n = bytes.getInt();
      boolean hasAxis = bytes.getInt() != 0;
      double[] spectrum = doubles(bytes, n);
      double[] axis = hasAxis ? doubles(bytes, n) : null;
      cases.add(new Case(spectrum, axis, doubles(bytes, n)));
    }
    return cases;
  }

  private static String describe(Case c) {
    return c.spectrum().length + " samples" + (c.axis() == null ? "" : " on an axis");
  }

  private static void matchesNative(List<Case> cases) {
    for (Case c : cases) {
      double[] spectrum = c.spectrum().clone();
      double[] axis = c.axis() == null ? null : c.axis().clone();
      double[] result = WaveletSmoothJni.smoothAnyLength(spectrum, axis);
      check(sameBits(result, c.expected()), describe(c) + ": result equals the C bits");
      check(sameBits(spectrum, c.spectrum()), describe(c) + ": spectrum unchanged");
      check(axis == null || sameBits(axis, c.axis()), describe(c) + ": axis unchanged");
      if (c.axis() == null) {
        check(sameBits(WaveletSmoothJni.smoothAnyLength(spectrum), c.expected()),
            describe(c) + ": one-argument form equals a null axis");
      }
      if (c.axis() == null && spectrum.length == WaveletSmoothJni.SAMPLES) {
        check(sameBits(WaveletSmoothJni.smooth(spectrum.clone()), c.expected()),
            "1501 samples: equals smooth()");
      }
    }
    double[] withNaN = cases.get(0).spectrum().clone();
    withNaN[10] = Double.NaN;
    double[] result = WaveletSmoothJni.smoothAnyLength(withNaN, null);
    check(result.length == withNaN.length && Arrays.stream(result).allMatch(Double::isNaN),
        "NaN sample gives NaN everywhere");
  }

  private static double[] ramp(int n) {
    double[] values = new double[n];
    for (int i = 0; i < n; i++) values[i] = 100.0 + i;
    return values;
  }

  private static void expectIllegal(double[] spectrum, double[] axis, String what,
      String... words) {
    double[] spectrumBefore = spectrum.clone();
    double[] axisBefore = axis == null ? null : axis.clone();
    try {
      WaveletSmoothJni.smoothAnyLength(spectrum, axis);
      check(false, what + ": throws IllegalArgumentException");
    } catch (IllegalArgumentException e) {
      String message = String.valueOf(e.getMessage());
      boolean named = Arrays.stream(words).allMatch(message::contains);
      check(named, what + ": message names the problem: " + message);
    }
    check(sameBits(spectrum, spectrumBefore), what + ": spectrum unchanged");
    check(axis == null || sameBits(axis, axisBefore), what + ": axis unchanged");
  }

  private static void rejectsBadInput() {
    try {
      WaveletSmoothJni.smoothAnyLength(null, ramp(100));
      check(false, "null spectrum throws NullPointerException");
    } catch (NullPointerException expected) {
      check(true, "null spectrum throws NullPointerException");
    }
    for (int n : new int[] {0, 1, 63}) {
      expectIllegal(ramp(n), null, "length " + n, "at least 64", "got " + n);
    }
    expectIllegal(ramp(100), ramp(99), "axis one short", "(100)", "got 99");
    expectIllegal(ramp(100), ramp(101), "axis one long", "(100)", "got 101");
    double[] notFinite = ramp(100);
    notFinite[17] = Double.NaN;
    expectIllegal(ramp(100), notFinite, "NaN on the axis", "axis[17]", "finite");
    double[] infinite = ramp(100);
    infinite[99] = Double.POSITIVE_INFINITY;
    expectIllegal(ramp(100), infinite, "infinity on the axis", "axis[99]", "finite");
    double[] repeated = ramp(100);
    repeated[40] = repeated[39];
    expectIllegal(ramp(100), repeated, "repeated axis value", "axis[40]", "repeat");
    double[] turning = ramp(100);
    turning[60] = 150.0;
    expectIllegal(ramp(100), turning, "axis turning back", "not monotonic", "axis[60]");
  }

  private static void concurrentCallsMatchLoneCalls(List<Case> cases) throws Exception {
    final int threads = 8;
    final int callsPerThread = 12;
    sameOnEveryThread(threads, callsPerThread, (thread, call) -> {
      Case c = cases.get((thread + call) % cases.size());
      return sameBits(WaveletSmoothJni.smoothAnyLength(c.spectrum(), c.axis()), c.expected());
    });
  }

  // Fills the heap, then asks for a result array that cannot be created.
  private static void outOfMemory() {
    double[] spectrum = ramp(200_000);
    double[] before = spectrum.clone();
    boolean sawError =
        throwsOutOfMemoryOnAFullHeap(() -> WaveletSmoothJni.smoothAnyLength(spectrum, null));
    check(sawError, "full heap: smoothAnyLength throws OutOfMemoryError");
    check(sameBits(spectrum, before), "full heap: spectrum unchanged");
  }

  public static void main(String[] args) throws Exception {
    if (args.length == 1 && args[0].equals("--out-of-memory")) {
      outOfMemory();
    } else {
      List<Case> cases = load(Path.of(args[0]));
      matchesNative(cases);
      rejectsBadInput();
      concurrentCallsMatchLoneCalls(cases);
    }
    finish("any-length jvm checks");
  }
}

package checks;

import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

/**
 * What the JVM test programs share: counted checks with a summary and exit
 * status, bit-for-bit comparison, reading the little-endian files of expected
 * results, expected exceptions, calls on several threads at once and calls on
 * a full heap.
 */
public final class Checks {
  private static int passed;
  private static final List<String> failures = new ArrayList<>();

  private Checks() {}

  /** A call expected to throw. */
  public interface Call {
    void run();
  }

  /** One call of a thread's loop; true when its results are the expected ones. */
  public interface Repeat {
    boolean matches(int thread, int call) throws Exception;
  }

  public static void check(boolean condition, String what) {
    if (condition) {
      passed++;
    } else {
      failures.add(what);
      System.out.println("FAILED: " + what);
    }
  }

  public static boolean sameBits(double[] a, double[] b) {
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (Double.doubleToRawLongBits(a[i]) != Double.doubleToRawLongBits(b[i])) return false;
    }
    return true;
  }

  public static double[] doubles(ByteBuffer bytes, int n) {
    double[] values = new double[n];
    for (int i = 0; i < n; i++) values[i] = bytes.getDouble();
    return values;
  }

  /** Checks that call throws an exception of the given type whose message holds every word. */
  public static void expectThrows(Class<? extends RuntimeException> type, Call call, String what,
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

  /** Runs callsPerThread repeats on each of threads threads at once; checks that every one matched. */
  public static void sameOnEveryThread(int threads, int callsPerThread, Repeat repeat) throws Exception {
    ExecutorService pool = Executors.newFixedThreadPool(threads);
    List<Future<Integer>> mismatches = new ArrayList<>();
    for (int t = 0; t < threads; t++) {
      final int thread = t;
      mismatches.add(pool.submit(() -> {
        int wrong = 0;
        for (int call = 0; call < callsPerThread; call++) {
          if (!repeat.matches(thread, call)) wrong++;
        }
        return wrong;
      }));
    }
    int wrong = 0;
    for (Future<Integer> f : mismatches) wrong += f.get();
    pool.shutdown();
    check(wrong == 0, threads + " threads x " + callsPerThread + " calls: " + wrong + " differ");
  }

  /** Fills the heap, then makes the call; true when the call threw OutOfMemoryError. */
  public static boolean throwsOutOfMemoryOnAFullHeap(Runnable call) {
    List<Object> hoard = new ArrayList<>();
    try {
      for (int size = 1 << 20; size >= 1; ) {
        try {
          hoard.add(new long[size]);
        } catch (OutOfMemoryError full) {
          size /= 2;
        }
      }
      try {
        call.run();
      } catch (OutOfMemoryError expected) {
        return true;
      }
      return false;
    } finally {
      hoard.clear();
    }
  }

  /** Prints the summary and ends the program: status 0 when every check passed. */
  public static void finish(String title) {
    System.out.println(title + ": " + passed + " ok, " + failures.size() + " failing");
    System.exit(failures.isEmpty() ? 0 : 1);
  }
}

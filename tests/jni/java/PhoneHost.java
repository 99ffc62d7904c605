import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.hophome.game.GameRenderer;
import org.hophome.game.GameUtils;

/**
 * Plays the phone's host against libhophome.so in a real JVM: a renderer
 * thread with an offscreen EGL context current (EglHelper, a test-only native
 * helper) calls the library as a phone's GLSurfaceView would, frame by frame
 * at 1/60 s, with touches in surface pixels, and answers the game's host
 * commands. Two phases share one storage directory, as two launches would:
 *
 *   first  environment, surface, start screen, "Play Now", the splash, the
 *          main menu, "Easy", level 1 won by a drag, the result; message
 *          (2, 1); the showcase download answered with progress and
 *          completion; pause and resume; the surface lost and restored.
 *   next   the next launch's start screen, which must show the downloaded
 *          games.
 *
 * Usage: PhoneHost first|next STORAGE RESOURCES SHOWCASE_DIR BUILTIN_XML DOWNLOADED_XML
 * (the downloaded showcase as the host unpacks it, and the two showcase
 * documents the games are listed in).
 */
public final class PhoneHost {
    static final int W = 800, H = 1280;
    static final float FRAME = 1.0f / 60.0f;

    /** The host's renderer: records every command the game sends, in order. */
    static final class Renderer extends GameRenderer {
        final List<String> commands = new ArrayList<>();
        String downloadUrl, downloadPath;

        @Override
        protected void onHostCommand(String message, String title) {
            commands.add(title + " " + message);
            if (title.equals("@download@")) {
                int comma = message.lastIndexOf(',');
                downloadUrl = message.substring(0, comma);
                downloadPath = message.substring(comma + 1);
            }
        }

        boolean has(String command) {
            return commands.contains(command);
        }
    }

    static Renderer renderer;
    static final List<String> failures = new ArrayList<>();

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok    " : "FAIL  ") + what);
        if (!ok) failures.add(what);
    }

    static long nextFrame = System.nanoTime();

    /** n frames, each 1/60 s after the one before, as a phone's display paces them. */
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    static void frame() {
        long wait = nextFrame - System.nanoTime();
        if (wait > 0) {
            try {
                Thread.sleep(wait / 1000000, (int) (wait % 1000000));
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        nextFrame = Math.max(nextFrame, System.nanoTime() - 1000000000L / 60) + 1000000000L / 60;
        renderer.nativeDrawFrame(FRAME);
    }

    /** Frames until the game reports the analytics page, at most limit of them. */
    static boolean untilPage(String page, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (renderer.has("@analytics_page@ " + page)) return true;
            frame();
        }
        return renderer.has("@analytics_page@ " + page);
    }

    // Design coordinates (800 x 1280, y up) to surface pixels (y down).
    static void tap(float x, float y) {
        renderer.nativeTouchesBegin(0, x, H - y);
        frames(1);
        renderer.nativeTouchesEnd(0, x, H - y);
        frames(1);
    }

    static void drag(float x, float y0, float y1, int steps) {
        renderer.nativeTouchesBegin(0, x, H - y0);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            renderer.nativeTouchesMove(0, x, H - (y0 + (y1 - y0) * i / steps));
        }
        renderer.nativeTouchesEnd(0, x, H - y1);
        frames(1);
    }

    static byte[] picture() {
        return EglHelper.nativeReadPixels(W, H);
    }

    /** Share of pixels with a channel more than 8 levels apart. */
    static double differing(byte[] a, byte[] b) {
        long n = 0;
        for (int i = 0; i < a.length; i += 4) {
            for (int c = 0; c < 3; ++c) {
                if (Math.abs((a[i + c] & 255) - (b[i + c] & 255)) > 8) {
                    ++n;
                    break;
                }
            }
        }
        return (double) n / (W * H);
    }

    static int colours(byte[] a) {
        java.util.HashSet<Integer> seen = new java.util.HashSet<>();
        for (int i = 0; i < a.length && seen.size() < 1000; i += 4 * 97)
            seen.add(ByteBuffer.wrap(a, i, 4).getInt());
        return seen.size();
    }

    /** The subsequence check: every wanted command appears, in this order. */
    static boolean inOrder(List<String> got, String... wanted) {
        int at = 0;
        for (String w : wanted) {
            while (at < got.size() && !got.get(at).equals(w)) ++at;
            if (at == got.size()) return false;
            ++at;
        }
        return true;
    }

    static Set<String> builtin, downloaded;

    /** The store references of every game in a showcase document. */
    static Set<String> appIds(Path document) throws IOException {
        Set<String> ids = new TreeSet<>();
        Matcher m = Pattern.compile("appid=\"([^\"]+)\"").matcher(Files.readString(document));
        while (m.find()) ids.add(m.group(1));
        return ids;
    }

    /**
     * The games the start screen's strip shows: every icon place of the page
     * it is on tapped (each tap asks the host to open that game's store page),
     * then the same on the pages either side, reached by dragging the strip.
     */
    static Set<String> showcaseGames() {
        int from = renderer.commands.size();
        float[] places = {120, 256, 392, 528, 664};
        float[] drags = {0, -400, 400, 400};
        for (float dx : drags) {
            if (dx != 0) {
                renderer.nativeTouchesBegin(0, 400, H - 185);
                for (int i = 1; i <= 6; ++i) {
                    frames(1);
                    renderer.nativeTouchesMove(0, 400 + dx * i / 6, H - 185);
                }
                renderer.nativeTouchesEnd(0, 400 + dx, H - 185);
                frames(6);
            }
            for (float x : places) tap(x, 185);
        }
        Set<String> ids = new TreeSet<>();
        String open = "@cmd@ openstore\u0001\u0002";
        for (String c : renderer.commands.subList(from, renderer.commands.size()))
            if (c.startsWith(open)) ids.add(c.substring(open.length()));
        return ids;
    }

    static void first(Path storage, Path showcase) throws IOException {
        check(untilPage("start", 120), "the start screen comes up (page \"start\")");
        frames(30);
        check(renderer.downloadUrl != null && renderer.downloadUrl.endsWith("&version=0"),
                "the start-up asks for the showcase with version 0: " + renderer.downloadUrl);
        Set<String> shown = showcaseGames();
        check(shown.equals(builtin), "the start screen shows the built-in showcase's games "
                + shown);

        // The host downloads the archive and unpacks it where the game asked.
        Path more = Paths.get(renderer.downloadPath).getParent();
        Files.createDirectories(more);
        for (String f : new String[] {"startitems.pkg", "zzz.txt.cpt"})
            Files.copy(showcase.resolve(f), more.resolve(f), StandardCopyOption.REPLACE_EXISTING);
        renderer.nativeOnDownloadProgress(renderer.downloadUrl, 50);
        frames(1);
        renderer.nativeOnDownloadProgress(renderer.downloadUrl, 100);
        renderer.nativeOnDownloadComplete(renderer.downloadUrl, 1);
        frames(1);

        tap(510, 810);  // "Play Now"
        check(untilPage("company", 60), "\"Play Now\" opens the company splash");
        check(untilPage("main", 1800), "the splash loads the sheets and opens the main menu");
        frames(30);
        tap(400, 585);  // "Easy"
        check(untilPage("mode", 120), "\"Easy\" opens the level picker");
        frames(12);
        tap(120, 980);  // level 1
        check(untilPage("play", 120), "level 1 starts");
        frames(72);
        // The first level's lesson: the rabbit at row 4, column 3 runs down home.
        drag(461.67f, 445, 295, 12);
        check(untilPage("end", 600), "the drag wins level 1 and the result scene comes up");
        frames(120);

        renderer.nativeOnMessage(2, 1, "");
        frames(1);

        byte[] before = picture();
        renderer.nativePause();
        frames(30);  // a paused game draws and ticks nothing
        byte[] paused = picture();
        renderer.nativeSurfaceLost();
        EglHelper.nativeClose();
        check(EglHelper.nativeOpen(W, H), "a new surface and context after the loss");
        renderer.nativeSurfaceCreated(W, H);
        renderer.nativeSurfaceChanged(W, H);
        renderer.nativeResume();
        frames(2);
        byte[] after = picture();
        check(colours(before) > 20, "the result scene's picture is a picture (" + colours(before)
                + " colours sampled)");
        check(differing(before, paused) == 0, "nothing changed while paused");
        double d = differing(before, after);
        check(d <= 0.01, String.format("the picture after the restore matches the one before "
                + "(%.3f %% of pixels differ by more than 8)", d * 100));

        check(inOrder(renderer.commands, "@analytics_page@ start", "@analytics_page@ company",
                      "@analytics_page@ main", "@analytics_page@ mode", "@analytics_page@ play",
                      "@analytics_page@ end"),
                "the scene pages arrived in order start, company, main, mode, play, end");
        check(inOrder(renderer.commands, "@analytics_page@ play", "@cmd@ hide_ad",
                      "@analytics_page@ end"),
                "every scene change hides the banner (play, hide_ad, end)");
        boolean score = false;
        for (String c : renderer.commands) score |= c.startsWith("@cmd@ submit_score\u0001\u0002");
        check(score, "the result sends the radish score to the leaderboard");

        // save.dat: version 1, magic A2 70 E1 93, then the progress block;
        // Easy level 1's record at 8 + 1200: homed, 3 zero bytes, steps, time.
        byte[] save = Files.readAllBytes(storage.resolve("org.hophome.phone/save.dat"));
        ByteBuffer le = ByteBuffer.wrap(save).order(ByteOrder.LITTLE_ENDIAN);
        check(save.length == 14148 && le.getInt(4) == 0x93E170A2, "save.dat is a save file");
        check((save[1208] & 1) == 1 && le.getInt(1212) == 1,
                "save.dat holds Easy level 1 won in 1 move");
        check(le.getInt(13116) == 1000, "message (2, 1) stopped the review prompts for good");
    }

    static void next() {
        check(untilPage("start", 120), "the next launch's start screen comes up");
        frames(30);
        check(renderer.downloadUrl != null && renderer.downloadUrl.endsWith("&version=2"),
                "it asks with the downloaded showcase's version: " + renderer.downloadUrl);
        Set<String> shown = showcaseGames();
        check(shown.equals(downloaded), "it shows the downloaded showcase's games " + shown);
    }

    public static void main(String[] args) throws Exception {
        String phase = args[0];
        Path storage = Paths.get(args[1]);
        String resources = args[2];
        Path showcase = Paths.get(args[3]);
        builtin = appIds(Paths.get(args[4]));
        downloaded = appIds(Paths.get(args[5]));
        GameUtils.nativeSetResourceDirectory(resources);
        GameUtils.nativeSetEnviroment(storage.toString(), "org.hophome.phone", "user-1", "en");
        renderer = new Renderer();
        Throwable[] thrown = new Throwable[1];
        Thread thread = new Thread(() -> {
            try {
                check(EglHelper.nativeOpen(W, H), "an offscreen EGL surface is current on the "
                        + "renderer thread (" + EglHelper.nativeRendererName() + ")");
                renderer.nativeSurfaceCreated(W, H);
                renderer.nativeSurfaceChanged(W, H);
                if (phase.equals("first"))
                    first(storage, showcase);
                else
                    next();
                EglHelper.nativeClose();
            } catch (Throwable t) {
                thrown[0] = t;
            }
        }, "GLThread");
        thread.start();
        thread.join();
        if (thrown[0] != null) {
            thrown[0].printStackTrace();
            failures.add(thrown[0].toString());
        }
        System.out.println(phase + ": " + renderer.commands.size() + " host commands");
        for (String c : renderer.commands) System.out.println("  " + c.replace("\u0001\u0002", "\\x01\\x02"));
        System.out.println(failures.isEmpty() ? "PASS" : "FAILED: " + failures);
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}

/** The test-only native helper (libhophome_egltest.so). */
final class EglHelper {
    static {
        System.loadLibrary("hophome_egltest");
    }

    static native boolean nativeOpen(int width, int height);

    static native void nativeClose();

    static native String nativeRendererName();

    static native byte[] nativeReadPixels(int width, int height);
}

import java.io.File;
import org.hophome.game.GameRenderer;
import org.hophome.game.GameUtils;

/**
 * Loads libhophome.so the way the phone host does and calls the four native
 * methods through their Java declarations. The environment's storage
 * directory is made by the library, which shows the call arrived; a native
 * name that does not match throws UnsatisfiedLinkError.
 */
public final class HostCheck {
    public static void main(String[] args) {
        String storage = args[0];
        GameUtils.nativeSetEnviroment(storage, "org.hophome.e2e", "user-1", "en");
        GameUtils.nativeSetEnviroment(null, "org.hophome.other", "user-2", "de");
        GameRenderer renderer = new GameRenderer();
        renderer.nativeOnDownloadProgress("http://x/more.zip", 10);
        renderer.nativeOnDownloadComplete("http://x/more.zip", 0);
        renderer.nativeOnDownloadComplete(null, 0);
        renderer.nativeOnMessage(2, 0, "text");
        renderer.nativeOnMessage(2, 0, null);
        boolean made = new File(storage, "org.hophome.e2e").isDirectory();
        boolean other = new File(storage, "org.hophome.other").exists();
        System.out.println(made && !other ? "ok" : "environment did not arrive");
        System.exit(made && !other ? 0 : 1);
    }
}

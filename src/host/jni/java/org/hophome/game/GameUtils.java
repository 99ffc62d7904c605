package org.hophome.game;

/** The host's utility class: hands the environment to the native library. */
public final class GameUtils {
    static {
        System.loadLibrary("hophome");
    }

    private GameUtils() {}

    /** Called once, before the renderer starts the game. */
    public static native void nativeSetEnviroment(
            String externalStorageDir, String packageName, String userId, String language);

    /**
     * The directory that holds the game's shipped resource tree (the contents of
     * "Resources/"), searched first. Called before the renderer starts the game.
     */
    public static native void nativeSetResourceDirectory(String directory);
}

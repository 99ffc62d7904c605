package org.hophome.game;

/**
 * The host's renderer. Every native method runs the game on the calling
 * thread, which must be the renderer's thread with the surface's GL context
 * current (android.opengl.GLSurfaceView calls its Renderer there; input and
 * lifecycle events are queued onto it with queueEvent). Commands the game
 * sends to the host arrive in {@link #onHostCommand} on that same thread,
 * during one of these calls.
 */
public class GameRenderer {
    static {
        System.loadLibrary("hophome");
    }

    public native void nativeOnDownloadProgress(String url, int progress);

    public native void nativeOnDownloadComplete(String url, int result);

    public native void nativeOnMessage(int id, int param, String text);

    /** A GL context is current on a new surface of width x height pixels (onSurfaceCreated). */
    public native void nativeSurfaceCreated(int width, int height);

    /** The surface's size changed (onSurfaceChanged). */
    public native void nativeSurfaceChanged(int width, int height);

    /** The surface and its GL context are gone (surfaceDestroyed); nothing draws until the next. */
    public native void nativeSurfaceLost();

    /** One frame, seconds after the previous one (onDrawFrame). */
    public native void nativeDrawFrame(float seconds);

    /** A finger went down, moved, went up or was cancelled; x and y in surface pixels from the top left. */
    public native void nativeTouchesBegin(int id, float x, float y);

    public native void nativeTouchesMove(int id, float x, float y);

    public native void nativeTouchesEnd(int id, float x, float y);

    public native void nativeTouchesCancel(int id, float x, float y);

    /** The back key was released. */
    public native void nativeKeyBack();

    /** The activity paused (the game goes to the background) and resumed. */
    public native void nativePause();

    public native void nativeResume();

    /**
     * A command for the host: title is its tag ("@cmd@", "@download@", "@cancel_download@",
     * "@analytics_event@", "@analytics_page@"), message its payload. Hosts override this.
     */
    protected void onHostCommand(String message, String title) {}
}

package org.hophome.game;

/** The host's renderer: its reports reach the library on the game-loop thread. */
public class GameRenderer {
    static {
        System.loadLibrary("hophome");
    }

    public native void nativeOnDownloadProgress(String url, int progress);

    public native void nativeOnDownloadComplete(String url, int result);

    public native void nativeOnMessage(int id, int param, String text);
}

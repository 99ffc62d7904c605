// The application object: the engine's launch, background and foreground events.
#pragma once

// GameApp configures the engine's view and frame rate at launch and hands
// control to the scene manager; going to the background stops the frame loop
// and pauses the audio, and the return restarts both. One instance for the
// life of the process. Main thread only.
class GameApp {
public:
    static GameApp* Instance();
    virtual ~GameApp() = default;

    // Installs a view ("My Game") when there is none, records the window's
    // aspect factors, sets the 800 x 1280 exact-fit design, 60 frames a second,
    // marks the foreground and runs the scene manager (which runs the start-up
    // tasks). True.
    virtual bool applicationDidFinishLaunching();
    virtual void applicationDidEnterBackground();
    virtual void applicationWillEnterForeground();
    // The render device was lost and is back with the engine's textures
    // reloaded: flips CGData's restore flag so runtime-built textures rebuild.
    // Install it as the backend's device-reset hook.
    void OnDeviceReset();

private:
    GameApp() = default;
};

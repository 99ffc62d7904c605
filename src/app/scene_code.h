// The codes a scene ends with and the ways a level can end.
#pragma once

// What a scene reports to the scene manager when it ends (CSceneCallBack::
// OnSceneEnd), naming the manager's next step. The numbers are the ones the
// scene flow has always used and must stay: 1, 6 and 7 are unnamed codes that
// do nothing, like every value outside the table.
enum class SceneCode : int {
    Company = 0,     // the company splash
    MainMenu = 2,    // the main menu
    Play = 3,        // the play scene
    Mode = 4,        // the mode and level picker; argument: its page
    Levels = 5,      // the "level" page report only
    StageClear = 8,  // the stage-clear scene
    Package = 9,     // the "package" page report only
    PopScene = 10,   // pops the engine's scene stack
    End = 11,        // the result scene; argument: the Reason
};

// How a level ended: the argument of SceneCode::End.
enum Reason : int { REASON_WOLF = 0, REASON_TRAP = 1, REASON_HOME = 2 };

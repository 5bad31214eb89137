// skyrend-sim under node sees the process's environment, as the native
// program does (emscripten otherwise gives the program a fixed one).
Module['preRun'] = [function () { Object.assign(ENV, process.env); }];

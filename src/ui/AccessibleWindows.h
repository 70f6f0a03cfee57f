#pragma once

// Plain widgets that are windows of their own (the phone window, the side windows) reach assistive
// technology as windows named by their title; without this they show up as anonymous panes.
// Their hidden controls are left out of what a screen reader walks. Dialogs, menus and tool-tips
// keep what Qt gives them. Safe to call more than once.
void registerAccessibleWindows();

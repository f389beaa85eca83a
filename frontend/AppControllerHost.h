// Makes the application controller the game's host (GameHost.h), and undoes it.
#pragma once

/** Installs the controller's host; GetAppController must answer while it is installed. */
void InstallAppControllerHost();
/** Back to the headless host. */
void RemoveAppControllerHost();

// The choices the editor remembers between runs, kept with QSettings (organisation and application
// "QOBrista": $XDG_CONFIG_HOME/QOBrista/QOBrista.conf, else ~/.config/QOBrista/QOBrista.conf) and
// shown on the Settings menu. The command-line tool never reads them.
#pragma once

// Settings > Fast transfer: program modules with fast pacing.
bool Settings_Fast_Transfer();
void Settings_Set_Fast_Transfer(bool on);

// Puts the remembered choices on the Settings menu (start-up).
void Settings_Show();

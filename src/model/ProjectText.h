// Ids of the project file's and project maintenance's texts in the string table.
#pragma once

namespace ProjectText {
enum : int {
    P_ProjectFilter = 24000,   // "Projekt"
    P_SunSetDisplay = 24001,   // "AnzeigeSU"
    P_SunRiseDisplay = 24002,  // "AnzeigeSA"
    P_RoomController = 24003,  // "TQW25k-Raumregler"
    P_Dimmer = 24004,          // "Dimmer"
    P_NewProjectCaption = 24005,
    P_NewProjectPrompt = 24006,
};
}  // namespace ProjectText

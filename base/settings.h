// The setting keys the plug-in reads and writes, with their defaults, and
// the table of them all.
#pragma once

inline constexpr const char* kSettingAscii = "ascii";
inline constexpr const char* kSettingRescale = "Rescale";
inline constexpr const char* kSettingScaleValue = "ScaleValue";
inline constexpr const char* kSettingMoveAxis = "MoveAxis";
inline constexpr const char* kSettingDoublePolygons = "DoublePolygons";
inline constexpr const char* kSettingJoinMaterials = "JoinMaterials";
inline constexpr const char* kSettingReadAnim = "ReadAnim";
inline constexpr const char* kSettingSaveTextures = "SaveTextures";
inline constexpr const char* kSettingAnimEnable = "anim\\enable";

inline constexpr int kDefaultAscii = 0;
inline constexpr int kDefaultRescale = 1;
inline constexpr float kDefaultScaleValue = 20.0f;
inline constexpr int kDefaultMoveAxis = 0;
inline constexpr int kDefaultDoublePolygons = 0;
inline constexpr int kDefaultJoinMaterials = 1;
inline constexpr int kDefaultReadAnim = 1;
inline constexpr int kDefaultSaveTextures = 0;
inline constexpr int kDefaultAnimEnable = 0;

// "DoublePolygons" is the index of one of these choices.
inline constexpr int kDoublePolygonChoices = 3;

// The export takes a "ScaleValue" in this range and the default otherwise.
inline constexpr float kLeastScaleValue = 1.0f;
inline constexpr float kGreatestScaleValue = 200.0f;

enum class SettingKind {
  kFlag,    // integer, 0 or 1
  kChoice,  // integer, 0 to kDoublePolygonChoices - 1
  kFloat,   // 32-bit float
};

struct SettingEntry {
  const char* key;
  SettingKind kind;
  float fallback;  // the default the plug-in reads the key with
  // The values the plug-in acts on, both ends included.
  float least;
  float greatest;
};

// Every key the plug-in uses.
inline constexpr SettingEntry kSettingsTable[] = {
    {kSettingAscii, SettingKind::kFlag, kDefaultAscii, 0, 1},
    {kSettingRescale, SettingKind::kFlag, kDefaultRescale, 0, 1},
    {kSettingScaleValue, SettingKind::kFloat, kDefaultScaleValue, kLeastScaleValue,
     kGreatestScaleValue},
    {kSettingMoveAxis, SettingKind::kFlag, kDefaultMoveAxis, 0, 1},
    {kSettingDoublePolygons, SettingKind::kChoice, kDefaultDoublePolygons, 0,
     kDoublePolygonChoices - 1},
    {kSettingJoinMaterials, SettingKind::kFlag, kDefaultJoinMaterials, 0, 1},
    {kSettingReadAnim, SettingKind::kFlag, kDefaultReadAnim, 0, 1},
    {kSettingSaveTextures, SettingKind::kFlag, kDefaultSaveTextures, 0, 1},
    {kSettingAnimEnable, SettingKind::kFlag, kDefaultAnimEnable, 0, 1},
};

// The setting keys the plug-in reads and writes, with their defaults.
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

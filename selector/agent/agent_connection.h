// The agent's named connection as the selector and the agent both know it.
#pragma once

inline constexpr char kAgentConnectionName[] = "PVURuvorurSelectorMenuRegistrarion";
inline constexpr char kAgentRefreshMethod[] = "refreshPollingThreadAndBonjour";
inline constexpr char kAgentStopMethod[] = "stopAgent";

// Placeholder until the engine loop lands.

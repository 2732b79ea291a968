// Recording stand-in for the game-analytics service client: it logs and counts what it is asked.
#pragma once

namespace engine {

class GameAnalyticsClient {
  public:
    static GameAnalyticsClient& Get();

    void Initialize();

    bool isInitialized() const { return _initializeCalls > 0; }
    int initializeCalls() const { return _initializeCalls; }

  private:
    int _initializeCalls = 0;
};

}  // namespace engine

// PCVSelectorAgent: the background program that polls the panel-scan scanners.
#include "platform/launch/app_shell.h"
#include "selector/agent/PKTCVN2_SelectorAgent.h"

int main(int argc, char** argv) {
    PKTCVN2_SelectorAgent agent(PKTCVN2_SelectorAgent::Setup{});
    if (!agent.awakeFromNib()) return 0;
    return launch::AppShell::shared().run(argc, argv, agent);
}

/*
 * Each method picks a fixed command name and passes it to SendHostCommand with an empty argument,
 * keeping nothing between calls.
 */
#include "app/ad_ctrl_proxy.h"

#include "app/host_command.h"

AdCtrlProxy* AdCtrlProxy::Instance() {
    static AdCtrlProxy proxy;
    return &proxy;
}

void AdCtrlProxy::Enable(bool show) {
    SendHostCommand(show ? "show_ad" : "hide_ad", "");
}

void AdCtrlProxy::ShowFullAD() {
    SendHostCommand("show_fullad", "");
}

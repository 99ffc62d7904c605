// Advert control, carried out by the host.
#pragma once

// AdCtrlProxy turns advert requests into host commands. It holds no state:
// whether an advert really shows is the host's business.
class AdCtrlProxy {
public:
    static AdCtrlProxy* Instance();

    // Sends "show_ad" when show is true, else "hide_ad".
    void Enable(bool show);
    // Sends "show_fullad": a full-screen advert.
    void ShowFullAD();

private:
    AdCtrlProxy() = default;
};

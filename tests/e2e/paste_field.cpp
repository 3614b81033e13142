// A text field for the end-to-end flows, standing for any other program the
// user pastes into: one window titled "Paste field" with one entry. Enter
// writes the entry's text and a line feed to standard output and quits.

#include <cstdio>

#include <gtk/gtk.h>

namespace {

void on_enter(GtkEntry* entry, gpointer application)
{
    std::printf("%s\n", gtk_editable_get_text(GTK_EDITABLE(entry)));
    std::fflush(stdout);
    g_application_quit(G_APPLICATION(application));
}

void on_activate(GtkApplication* application, gpointer)
{
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "Paste field");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 60);
    GtkWidget* entry = gtk_entry_new();
    g_signal_connect(entry, "activate", G_CALLBACK(on_enter), application);
    gtk_window_set_child(GTK_WINDOW(window), entry);
    gtk_window_present(GTK_WINDOW(window));
    gtk_widget_grab_focus(entry);
}

}

int main(int argc, char** argv)
{
    GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(on_activate), nullptr);
    int const status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    return status;
}

// Resource identifiers shared by the resource script and the program.
#ifndef MARLUN_RESOURCES_RESOURCE_H
#define MARLUN_RESOURCES_RESOURCE_H

#define IDD_UNINSTALL 101
#define IDC_PROGRESS 1000

// Controls that are never addressed (0xFFFF in the template).
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif
